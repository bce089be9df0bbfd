#pragma once

// A feature manager whose data file works in a fresh folder, with the
// program's strings, answered message boxes and a progress host: the tests of
// opening and saving data files start from it.

#include "core/settings/ProgramSettings.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "data/rvx/RVXDiskFile.h"
#include "data/rvx/RVXRecordReader.h"
#include "data/support/FakeProgress.h"
#include "data/support/FeatureStoreFill.h"
#include "data/support/ProgramStrings.h"
#include "data/support/StoreDump.h"
#include "data/support/SurveyFixtures.h"
#include "platform/kernel/Services.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmor::test {

/// Every record of a file with its flag.
class tRecordList : public tRVXRecordReader
{
public:
    explicit tRecordList(tRVXFile& file)
        : tRVXRecordReader(file)
    {}

    struct tItem
    {
        std::unique_ptr<tRVXRecord> record;
        bool flag;
    };
    std::vector<tItem> m_items;

protected:
    int ProcessRecord(tRVXRecord& record, bool flag) override
    {
        m_items.push_back({record.Clone(), flag});
        return kGoOn;
    }
    bool SkipRecord(std::uint16_t /*type*/, bool /*flag*/) override { return false; }
};

inline std::vector<tRecordList::tItem> ReadRecords(const QString& path)
{
    tRVXDiskFile file;
    EXPECT_TRUE(file.Open(path, plat::FileAccess::Read));
    tRecordList list(file);
    EXPECT_GE(list.ReadAll(), 0);
    return std::move(list.m_items);
}

using Events = std::vector<std::pair<std::int32_t, std::int32_t>>;

/// Records what the data file announces.
class tEventLog
{
public:
    void OnEvent(std::int32_t code, std::int32_t value) { m_events.emplace_back(code, value); }
    Events m_events;
};

/// A feature manager whose data file works in a fresh folder, with the
/// program's strings, answered message boxes and a progress host.
class tOpenDataFile : public ::testing::Test
{
protected:
    tOpenDataFile()
        : m_manager(m_settings, nullptr, nullptr, [] { return kBaseTime; })
        , m_folder(MakeTempDir(QStringLiteral("survey")))
    {
        File().SetWorkingFolder(m_folder);
        File().SetFlagpinLogPlace([folder = m_folder] {
            tFlagpinLogPlace place;
            place.folder = folder;
            place.now = kBaseTime;
            place.locale = QLocale::c();
            place.separatorSymbol = QStringLiteral(":-/");
            place.open = [](const QString&) {
                return true;
            };
            return place;
        });
        m_subscription = File().SubscribeScoped(&m_log, &tEventLog::OnEvent);
    }

    tRVXDataFile& File() { return m_manager.GetDataFile(); }

    QString Write(const Bytes& bytes, const char* name = "survey.rvx")
    {
        QString path =
            QDir(MakeTempDir(QStringLiteral("data"))).filePath(QString::fromLatin1(name));
        WriteFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<qsizetype>(bytes.size())));
        return path;
    }

    int Open(const Bytes& bytes,
             std::int32_t mode = tRVXDataFile::kReadWrite,
             bool internal = false)
    {
        m_path = Write(bytes);
        return File().Open(m_path, nullptr, mode, internal);
    }

    std::string Dump() { return DumpStore(m_manager, kBaseTime); }

    std::vector<QString> BoxTexts() const
    {
        std::vector<QString> texts;
        for (const auto& box : m_boxes.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    tProgramStrings m_strings;
    plat::MessageBoxRecorder m_boxes;
    tFakeProgressHost m_progress;
    plat::ServiceScope<CtProgressHost> m_progressScope{m_progress};
    tProgramSettings m_settings;
    CFeatureManager m_manager;
    QString m_folder;
    QString m_path;
    tEventLog m_log;
    tSubscription m_subscription;
};

}  // namespace velmor::test
