/*
 * Turns a status from an image decoder or raster file into the text shown to the user. A status is
 * looked up among exact matches, then tested by its upper half for the JPEG family, and ends at a
 * general text, so that every status but a cancel gets a string number. ImageRefusalText takes two
 * cases ahead of that lookup, because their strings are filled with a number: the faulty line of a
 * world file and the limit on JPEG scans.
 */
#include "backgrounds/images/ImageRefusal.h"

#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/JPEGDecoder.h"
#include "readers/image/RasterImageFile.h"

namespace {

/// The reasons, by the status they explain.
struct tRefusal
{
    std::int32_t status;
    int textId;
};

constexpr int kUnreadableImage = 6760;
constexpr int kNoWorldFile = 6721;
constexpr int kBadWorldFile = 6725;
constexpr int kJpegDamaged = 6767;
constexpr int kTooManyScans = 6773;
constexpr int kCutShort = 6775;

// Searched from the top for an exact status; two statuses may share a text, as the two with 6766
// do.
const tRefusal kRefusals[] = {
    {kImageStatusReadFailed, kUnreadableImage},
    {kImageStatusShortPalette, 6761},
    {kImageStatusCompression, 6762},
    {kImageStatusLayout, 6763},
    {kImageStatusHeaderForm, 6764},
    {kImageStatusOutside, 6765},
    {kImageStatusNoMemory, 6766},
    {kImageStatusCopyFailed, 6766},
    {kImageStatusNoDecoder, 6768},
    {kImageStatusNoWorldFile, kNoWorldFile},
    {kImageStatusBadWorldFile, kBadWorldFile},
    {kImageStatusTooManyScans, kTooManyScans},
    {kImageStatusHeaderCut, 6777},
};

/// A world file's fault, with the line it lies on.
int WorldFileTextId(tRasterImageFile::WorldFileFault fault)
{
    using Fault = tRasterImageFile::WorldFileFault;
    switch (fault) {
    case Fault::Missing:
        return 6769;
    case Fault::NotNumber:
        return 6770;
    case Fault::Rotated:
        return 6771;
    case Fault::ZeroPixel:
        return 6772;
    case Fault::TinyPixel:
        return 6774;
    // The 0 sends ImageRefusalText on to the general world file text.
    case Fault::None:
        break;
    }
    return 0;
}

constexpr std::uint32_t kFamilyMask = 0xFFFF0000u;

}  // namespace

int ImageRefusalTextId(std::int32_t status)
{
    // Tested first, since the fallbacks below would give a cancel a reason.
    if (status == kImageStatusCancelled) {
        return 0;
    }
    for (const tRefusal& refusal : kRefusals) {
        if (refusal.status == status) {
            return refusal.textId;
        }
    }
    // The JPEG library's own errors carry its message code in the low half.
    if ((static_cast<std::uint32_t>(status) & kFamilyMask)
        == static_cast<std::uint32_t>(kImageStatusJpegBase)) {
        return kJpegDamaged;
    }
    return kUnreadableImage;
}

QString ImageRefusalText(std::int32_t status, const tRasterImageFile* file)
{
    // Without a file, or with no fault recorded in it, the status goes on to the table and gets
    // kBadWorldFile, which names no line.
    if (status == kImageStatusBadWorldFile && file != nullptr) {
        const int id = WorldFileTextId(file->GetWorldFileFault());
        if (id != 0) {
            return FormatMessage(LoadResString(id),
                                 {QString::number(file->GetWorldFileFaultLine())});
        }
    }
    if (status == kImageStatusTooManyScans) {
        return FormatMessage(LoadResString(kTooManyScans),
                             {QString::number(tJPEGDecoder::kMaxScans)});
    }
    const int id = ImageRefusalTextId(status);
    return id != 0 ? LoadResString(id) : QString();
}

QString ImageCutShortText()
{
    return LoadResString(kCutShort);
}
