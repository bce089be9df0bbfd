#pragma once

#include <cstddef>
#include <span>
#include <string>

/// Tells what kind of file a file or a block of bytes is from its first
/// bytes alone, never from a name or extension. The HTTP session names its
/// reply files by it; the backgrounds dialog finds the kind of an added file.
/// The answers are background kinds (it never answers 12 or 15).
class tFileSniffer
{
public:
    enum tKind : int
    {
        kRvxOlder = 0,
        kRvxNewer = 1,
        kDxfBinary = 2,
        kDxfCrLf = 3,
        kDxfLf = 4,
        kDxfCr = 5,
        kShapefile = 6,
        kShapefileOtherVersion = 7,
        kDuduOlder = 8,
        kDuduNewer = 9,
        kBmp = 10,
        kTiff = 11,
        kMrSid = 13,
        kJpeg = 14,
        kXml = 16,
        kHtml = 17,
        kUnknown = 18,
        kUnreadable = 19,
    };

    /// File mode: Sniff opens the file, reads its head and closes it.
    explicit tFileSniffer(std::string path);
    /// Memory mode: Sniff reads the block in place (it must outlive the
    /// sniffer).
    explicit tFileSniffer(std::span<const unsigned char> block);

    /// The kind; 19 when the file cannot be opened.
    [[nodiscard]] int Sniff() const;

    /// The kind of a block of bytes: the first bytes of a file or reply.
    [[nodiscard]] static int SniffBytes(std::span<const unsigned char> head);

    /// Bytes of a file's head that decide every kind.
    static constexpr std::size_t kHeadSize = 512;

private:
    std::string m_path;
    std::span<const unsigned char> m_block;
    bool m_fileMode;
};
