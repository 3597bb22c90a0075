#include "dsp/ComplexFft.h"

#include <fftw3.h>
#include <juce_core/juce_core.h>

#include <mutex>
#include <new>

namespace
{
fftwf_complex* asFftw (ComplexFft::Complex* values) noexcept
{
    // std::complex<float> is laid out as two floats, as fftwf_complex is.
    return reinterpret_cast<fftwf_complex*> (values);
}

// FFTW's planner is shared by everything in the process, other plug-ins included: from now on it
// serialises every planning and plan destruction of everyone who uses it.
void makePlannerThreadSafe()
{
    static std::once_flag once;
    std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
}
} // namespace

void ComplexFft::ArrayDeleter::operator() (Complex* array) const noexcept
{
    fftwf_free (array);
}

ComplexFft::Array ComplexFft::makeArray (int length)
{
    const auto count = static_cast<size_t> (juce::jmax (1, length));
    auto* memory = static_cast<Complex*> (fftwf_malloc (sizeof (Complex) * count));
    if (memory == nullptr)
        throw std::bad_alloc();

    for (size_t i = 0; i < count; ++i)
        new (memory + i) Complex();
    return Array (memory);
}

ComplexFft::ComplexFft (int newSize)
    : size (newSize)
{
    jassert (juce::isPowerOfTwo (size));
    makePlannerThreadSafe();

    // Measuring overwrites the arrays it plans on.
    auto input = makeArray (size), output = makeArray (size);
    constexpr unsigned flags = FFTW_MEASURE | FFTW_PRESERVE_INPUT;
    forwardPlan = fftwf_plan_dft_1d (size, asFftw (input.get()), asFftw (output.get()), FFTW_FORWARD, flags);
    backwardPlan =
        fftwf_plan_dft_1d (size, asFftw (input.get()), asFftw (output.get()), FFTW_BACKWARD, flags);
    if (forwardPlan == nullptr || backwardPlan == nullptr)
    {
        fftwf_destroy_plan (forwardPlan);
        fftwf_destroy_plan (backwardPlan);
        throw std::bad_alloc();
    }
}

ComplexFft::~ComplexFft()
{
    fftwf_destroy_plan (forwardPlan);
    fftwf_destroy_plan (backwardPlan);
}

bool ComplexFft::isAligned (Complex* input, Complex* output) noexcept
{
    return fftwf_alignment_of (reinterpret_cast<float*> (input)) == 0 &&
           fftwf_alignment_of (reinterpret_cast<float*> (output)) == 0;
}

void ComplexFft::forward (Complex* input, Complex* output) const noexcept
{
    jassert (isAligned (input, output));
    fftwf_execute_dft (forwardPlan, asFftw (input), asFftw (output));
}

void ComplexFft::backward (Complex* input, Complex* output) const noexcept
{
    jassert (isAligned (input, output));
    fftwf_execute_dft (backwardPlan, asFftw (input), asFftw (output));
}
