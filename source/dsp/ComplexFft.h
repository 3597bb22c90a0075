#pragma once

#include <complex>
#include <memory>

struct fftwf_plan_s;

// Forward and backward complex transforms of one power-of-two size in single precision, over FFTW;
// the backward transform is not normalised. The constructor plans both by measuring, which takes a
// while the first time a size is planned in the process (FFTW keeps the result for later plans of
// that size); planning is safe from any thread. The transforms run on arrays from makeArray, never
// allocate and never wait: they are for the audio thread.
class ComplexFft
{
public:
    using Complex = std::complex<float>;

    struct ArrayDeleter
    {
        void operator() (Complex* array) const noexcept;
    };
    using Array = std::unique_ptr<Complex[], ArrayDeleter>;

    explicit ComplexFft (int size);
    ~ComplexFft();

    ComplexFft (const ComplexFft&) = delete;
    ComplexFft& operator= (const ComplexFft&) = delete;

    int getSize() const noexcept { return size; }

    // `length` zeros, aligned as the transforms need their arrays. Only whole arrays, never a pointer
    // into one, may be handed to the transforms.
    static Array makeArray (int length);

    // Out of place: `input` is left as it was, `output` takes getSize() values.
    void forward (Complex* input, Complex* output) const noexcept;
    void backward (Complex* input, Complex* output) const noexcept;

private:
    // The plans were made on arrays from makeArray; others must be aligned as they are.
    static bool isAligned (Complex* input, Complex* output) noexcept;

    int size;
    fftwf_plan_s* forwardPlan = nullptr;
    fftwf_plan_s* backwardPlan = nullptr;
};
