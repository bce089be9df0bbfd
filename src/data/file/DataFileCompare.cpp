/*
 * Compares the data dictionaries of several files and returns what it found as bits. The files are
 * scanned in turn, and the sorted contents of the first readable one are the reference for those
 * after it.
 */
#include "data/file/DataFileInputs.h"
#include "data/file/DataFileLibrary.h"

#include <utility>
#include <vector>

using namespace datafiles::detail;

std::uint16_t DoCompareDD(const char* const* paths,
                          std::int32_t count,
                          char* result,
                          tDataFileProgress progressFunction,
                          void* context)
{
    PutText(result, {});
    if (paths == nullptr || count < 1) {
        return 0;
    }
    std::vector<tInput> inputs = MakeInputs(paths, count);
    tProgress progress(progressFunction, context, TotalSize(inputs));
    progress.SetCaption(QStringLiteral("Comparing the data dictionaries"));
    std::uint16_t bits = 0;
    double done = 0.0;
    bool firstRead = false;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> first;
    for (tInput& input : inputs) {
        QString error;
        const tScan scan = Scan(input, progress, done, true, error);
        // The full size counts even where the scan stopped after the dictionary, which keeps the
        // progress in step with TotalSize.
        done += static_cast<double>(input.size);
        if (scan == tScan::Cancelled) {
            return bits;
        }
        if (scan == tScan::Failed) {
            // Only the file that sets the first bit is named: if the second of three is unreadable
            // and the third differs, both bits return with the second's name.
            if (bits == 0) {
                PutText(result, input.name);
            }
            bits |= datafiles::kUnreadable;
            continue;
        }
        auto content = ContentOf(input.dictionary);
        if (!firstRead) {
            first = std::move(content);
            firstRead = true;
        } else if (content != first) {
            if (bits == 0) {
                PutText(result, input.name);
            }
            bits |= datafiles::kDictionariesDiffer;
        }
    }
    progress.Finish();
    return bits;
}
