#include "data/file/PagedDiskFile.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr auto kPage = static_cast<std::int64_t>(tPagedDiskFile::kPageSize);

QString NewPath()
{
    return velmor::test::MakeTempDir(QStringLiteral("paged")) + QStringLiteral("/wdvel~db.dat");
}

/// A paged file over a file at the path, made empty or opened as it is.
std::unique_ptr<tPagedDiskFile> OpenPaged(const QString& path, bool create)
{
    plat::File file;
    EXPECT_TRUE(file.Open(path, plat::FileAccess::ReadWrite, plat::FileShare::DenyAll,
                          create ? plat::FileDisposition::CreateAlways
                                 : plat::FileDisposition::OpenExisting));
    return std::make_unique<tPagedDiskFile>(std::move(file));
}

QByteArray ByteArrayOf(const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

// Reads, writes (in place, at the end and past it) and seeks spread over more
// pages than memory keeps, checked against a plain byte array: what is read
// is what was written, and the disk holds all of it once the file closes.
TEST(PagedDiskFile, MatchesAPlainFileThroughDroppedPagesAndFlushes)
{
    const QString path = NewPath();
    auto file = OpenPaged(path, true);
    std::vector<std::uint8_t> model;
    std::mt19937 random(51);
    const std::int64_t span = kPage * (static_cast<std::int64_t>(tPagedDiskFile::kPageLimit) + 8);
    for (int step = 0; step < 3000; ++step) {
        const int what = static_cast<int>(random() % 10);
        const auto size = static_cast<std::size_t>(1 + random() % 9000);
        std::int64_t at = static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(span));
        if (what < 4) {
            at = static_cast<std::int64_t>(model.size());  // an append
        } else if (what == 4) {
            at = static_cast<std::int64_t>(model.size()) + 100;  // past the end
        }
        ASSERT_TRUE(file->Seek(at));
        if (what < 7) {
            const std::vector<std::uint8_t> bytes = Pattern(size, static_cast<std::uint8_t>(step));
            ASSERT_TRUE(file->Write(bytes.data(), bytes.size()));
            const auto end = static_cast<std::size_t>(at) + size;
            model.resize(std::max(model.size(), end), 0);
            std::copy(bytes.begin(), bytes.end(), model.begin() + at);
        } else {
            std::vector<std::uint8_t> got(size, 0xee);
            const std::size_t read = file->Read(got.data(), got.size());
            const auto available = static_cast<std::int64_t>(model.size()) - at;
            const std::size_t expected =
                available <= 0 ? 0 : std::min(size, static_cast<std::size_t>(available));
            ASSERT_EQ(read, expected) << "step " << step;
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(read),
                                   model.begin() + at))
                << "step " << step;
        }
        ASSERT_EQ(file->GetLength(), static_cast<std::int64_t>(model.size()));
        ASSERT_LE(file->GetPageCount(), tPagedDiskFile::kPageLimit);
        if (step % 500 == 499) {
            ASSERT_TRUE(file->Flush());
            EXPECT_EQ(file->GetDirtyPageCount(), 0u);
        }
    }
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(velmor::test::ReadFile(path), ByteArrayOf(model));

    // Opened again, the pages are read from the disk.
    file = OpenPaged(path, false);
    std::vector<std::uint8_t> again(model.size());
    ASSERT_EQ(file->Read(again.data(), again.size()), model.size());
    EXPECT_EQ(again, model);
}

// Appends stay in memory until a page fills at the end; then every dirty
// page goes out in file order, so the disk holds whole pages of what was
// written, and a rewrite of an earlier frame goes out with them.
TEST(PagedDiskFile, AppendsLeaveInWholePagesWithEarlierRewrites)
{
    const QString path = NewPath();
    auto file = OpenPaged(path, true);
    const std::vector<std::uint8_t> bytes = Pattern(static_cast<std::size_t>(kPage * 5 / 2), 3);
    std::vector<std::uint8_t> model;
    const std::size_t chunk = 37;  // entries of an odd size
    bool rewritten = false;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const std::size_t size = std::min(chunk, bytes.size() - at);
        ASSERT_TRUE(file->Write(bytes.data() + at, size));
        model.insert(model.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        if (!rewritten && static_cast<std::int64_t>(model.size()) > kPage + 1000) {
            // A frame of the first page rewritten in place, as a flag change
            // does, after that page went to the disk.
            ASSERT_TRUE(file->Seek(10));
            ASSERT_TRUE(file->Write("\x7f", 1));
            ASSERT_TRUE(file->Seek(static_cast<std::int64_t>(model.size())));
            rewritten = true;
        }
        if (at % (chunk * 64) == 0 || at + chunk >= bytes.size()) {
            QByteArray disk = velmor::test::ReadFile(path);
            // Never a part of a page at the end, never a later page before
            // an earlier one; the rewrite is there or not yet.
            ASSERT_EQ(disk.size() % kPage, 0) << model.size();
            if (disk.size() > 10 && disk[10] == '\x7f') {
                disk[10] = static_cast<char>(model[10]);
            }
            ASSERT_EQ(disk, ByteArrayOf(model).left(disk.size())) << model.size();
        }
    }
    model[10] = 0x7f;
    // One write for the first page; the rewrite went out with the second.
    EXPECT_EQ(file->GetDeviceCallCount(), 3);
    EXPECT_EQ(velmor::test::ReadFile(path), ByteArrayOf(model).left(2 * kPage));
    const std::int64_t calls = file->GetDeviceCallCount();

    // What was just written reads back from memory.
    std::vector<std::uint8_t> back(5000);
    ASSERT_TRUE(file->Seek(static_cast<std::int64_t>(model.size()) - 5000));
    ASSERT_EQ(file->Read(back.data(), back.size()), back.size());
    EXPECT_TRUE(std::equal(back.begin(), back.end(), model.end() - 5000));
    EXPECT_EQ(file->GetDeviceCallCount(), calls);

    ASSERT_TRUE(file->Flush());
    EXPECT_EQ(velmor::test::ReadFile(path), ByteArrayOf(model));
    EXPECT_EQ(file->GetDeviceCallCount(), calls + 1);
}

// A page not in memory costs one read, whole; after that its bytes, and
// rewrites of them, cost nothing until the page is written.
TEST(PagedDiskFile, APageIsReadOnceWhole)
{
    const QString path = NewPath();
    const std::vector<std::uint8_t> bytes = Pattern(static_cast<std::size_t>(kPage * 3 + 100), 9);
    velmor::test::WriteFile(path, ByteArrayOf(bytes));
    auto file = OpenPaged(path, false);
    std::uint8_t got[16] = {};
    for (const std::int64_t at : {kPage + 5, kPage + 60000, kPage + 17, kPage + 5}) {
        ASSERT_TRUE(file->Seek(at));
        ASSERT_EQ(file->Read(got, sizeof got), sizeof got);
        EXPECT_TRUE(std::equal(got, got + sizeof got, bytes.begin() + at));
    }
    EXPECT_EQ(file->GetDeviceCallCount(), 1);
    ASSERT_TRUE(file->Seek(kPage + 8));
    ASSERT_TRUE(file->Write("xy", 2));
    ASSERT_TRUE(file->Seek(kPage + 7));
    ASSERT_EQ(file->Read(got, 4), 4u);
    EXPECT_EQ(got[1], 'x');
    EXPECT_EQ(got[2], 'y');
    EXPECT_EQ(file->GetDeviceCallCount(), 1);
    EXPECT_EQ(velmor::test::ReadFile(path), ByteArrayOf(bytes));  // not written yet
}

TEST(PagedDiskFile, SetLengthCutsAndExtends)
{
    const QString path = NewPath();
    auto file = OpenPaged(path, true);
    const std::vector<std::uint8_t> bytes = Pattern(static_cast<std::size_t>(kPage + 500), 1);
    ASSERT_TRUE(file->Write(bytes.data(), bytes.size()));
    ASSERT_TRUE(file->SetLength(kPage + 10));
    EXPECT_EQ(file->GetPosition(), kPage + 10);
    EXPECT_EQ(file->GetLength(), kPage + 10);
    std::vector<std::uint8_t> model(bytes.begin(), bytes.begin() + kPage + 10);
    EXPECT_EQ(velmor::test::ReadFile(path), ByteArrayOf(model));

    ASSERT_TRUE(file->Write("end", 3));
    ASSERT_TRUE(file->SetLength(kPage * 2 + 3));
    model.insert(model.end(), {'e', 'n', 'd'});
    model.resize(static_cast<std::size_t>(kPage * 2 + 3), 0);
    ASSERT_TRUE(file->Seek(0));
    std::vector<std::uint8_t> got(model.size() + 10);
    ASSERT_EQ(file->Read(got.data(), got.size()), model.size());
    got.resize(model.size());
    EXPECT_EQ(got, model);
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(velmor::test::ReadFile(path), ByteArrayOf(model));
}

}  // namespace
