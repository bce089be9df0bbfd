#pragma once

#include "data/rvx/RVXFile.h"
#include "platform/kernel/File.h"

#include <QString>

/// A record file on disk over plat::File (unbuffered underneath: the
/// buffering is tRVXFile's).
class tRVXDiskFile final : public tRVXFile
{
public:
    tRVXDiskFile() = default;
    /// Takes over an open file; the record file starts at its position.
    explicit tRVXDiskFile(plat::File&& file);
    ~tRVXDiskFile() override;

    /// Opens the file at position 0; false with plat::File's error kept.
    [[nodiscard]] bool Open(
        const QString& path,
        plat::FileAccess access,
        plat::FileShare share = plat::FileShare::DenyNone,
        plat::FileDisposition disposition = plat::FileDisposition::OpenExisting);

    /// Flush, then makes the system write the data to the disk; false when
    /// either failed.
    [[nodiscard]] bool SyncData();

    /// Flush, then cuts or extends the file to the given length and stands
    /// there; false when either failed.
    [[nodiscard]] bool SetLength(std::int64_t length);

    /// The file underneath, for its error text. Reading or writing it
    /// directly while this object is in use breaks the buffer.
    [[nodiscard]] const plat::File& GetFile() const { return m_file; }

protected:
    bool DeviceIsOpen() const override { return m_file.IsOpen(); }
    std::int64_t DeviceLength() override { return m_file.Size(); }
    std::int64_t DeviceRead(std::int64_t position, std::uint8_t* data, std::size_t size) override;
    bool DeviceWrite(std::int64_t position, const std::uint8_t* data, std::size_t size) override;
    void DeviceClose() override;

private:
    [[nodiscard]] bool MoveTo(std::int64_t position);

    plat::File m_file;
};
