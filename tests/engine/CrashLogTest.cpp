/*
 * Crashes a child process twice with a fresh temporary folder as its home, then reads the crash
 * log that it leaves under that home. The checks are that the log holds two records, each with a
 * header, an operating-system line, a blank line and a segmentation-fault ending. Every line break
 * in the whole file must be CR LF, and the first line must have the timestamp shape.
 */
#include "screens/CrashLog.h"
#include "support/TestProcess.h"

#include <gtest/gtest.h>

namespace
{
TEST (CrashLog, EachCrashAppendsARecordWithCrLfLineEnds)
{
    const auto home = juce::File::createTempFile ("zt-crash-home");
    home.createDirectory();

    // Both crashes share one home, so the second record has to be appended to the first log rather
    // than replace it.
    test::crashChildWithHome (home);
    test::crashChildWithHome (home);

    const auto log = home.getChildFile (".config/Brelvanox/ZorTavelo/CrashLog.txt");
    ASSERT_TRUE (log.existsAsFile());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (log.loadFileAsData (bytes));
    const auto text = bytes.toString();

    EXPECT_TRUE (text.startsWith ("Stack trace recorded on "));
    juce::StringArray records;
    // Each header turns into a \x01 separator so addTokens splits one record per crash; the empty
    // token before the first header is dropped next, leaving exactly two for two crashes.
    records.addTokens (text.replace ("Stack trace recorded on ", "\x01"), "\x01", "");
    records.removeEmptyStrings();
    ASSERT_EQ (records.size(), 2);

    for (const auto& record : records)
    {
        EXPECT_TRUE (record.contains ("\r\nOperating system: Linux"));
        EXPECT_TRUE (record.contains ("\r\n\r\n"));
        EXPECT_TRUE (record.endsWith ("Signal 11 (segmentation fault)")) << record.getLastCharacters (60);
    }

    // Every line break is CR LF, inside the backtrace too.
    for (int i = 0; i < text.length(); ++i)
    {
        // A bare LF anywhere, even one inside the backtrace, fails here, naming its character
        // index.
        if (text[i] == '\n')
        {
            ASSERT_EQ (text[i - 1], '\r') << "at " << i;
        }
    }

    const auto firstLine = text.upToFirstOccurrenceOf ("\r\n", false, false);
    EXPECT_TRUE (firstLine.matchesWildcard ("Stack trace recorded on * ???? *:??:??", false)) << firstLine;

    // Runs only when every ASSERT above passed; a failed ASSERT returns early and leaves the
    // temporary home behind.
    home.deleteRecursively();
}
} // namespace
