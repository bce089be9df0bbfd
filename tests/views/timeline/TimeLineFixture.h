#pragma once

// A data file written by the survey builder, opened through the real data
// file, feature manager, capture, selection and symbology, in a fresh
// configuration folder whose style library knows the file's three types:
// what the time line's model and window tests share.

#include "core/settings/CoordSysSettings.h"
#include "core/settings/TimeManager.h"
#include "data/capture/DataCapture.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "data/support/FakeProgress.h"
#include "data/support/FeatureStoreFill.h"
#include "data/support/SurveyFixtures.h"
#include "graphics/paint/Bitmap.h"
#include "mapview/ConfigurationFolder.h"
#include "mapview/Styles.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/FeatureSymbols.h"
#include "platform/gdi/GdiBitmap.h"
#include "views/timeline/TimeLineModel.h"

#include <QDir>

#include <array>

namespace timelinetest {

using velmor::test::Bytes;
using velmor::test::RvxBytes;

/// Symbol 0 a 16 × 16 black square, any other a white one.
class Symbols final : public tFeatureSymbols
{
public:
    Symbols()
    {
        for (std::size_t i = 0; i < m_bitmaps.size(); ++i) {
            (void)m_bitmaps[i].Attach(plat::CreateCompatibleBitmap(16, 16));
            m_bitmaps[i].GetHandle()->image.fill(i == 0 ? 0xFF000000u : 0xFFFFFFFFu);
        }
    }
    [[nodiscard]] const tBitmap* GetFeatureSymbol(const tNamedFeature& style) const override
    {
        return &m_bitmaps[style.GetNumber() == 0 ? 0 : 1];
    }
    [[nodiscard]] tColor GetSymbolColour() const override { return {255, 255, 255}; }

private:
    std::array<tBitmap, 2> m_bitmaps;
};

/// Seconds after the file's start of the file's records.
namespace at {
inline constexpr float kPole = 3.0F;
inline constexpr float kRoadStart = 4.0F;
inline constexpr float kRoadEnd = 6.0F;
inline constexpr float kNote = 6.5F;
inline constexpr float kParkStart = 9.0F;
inline constexpr float kParkEnd = 11.0F;
inline constexpr float kFileEnd = 200.0F;
}  // namespace at

/// The survey fixtures' dictionary (Pole point 0, Road line 1, Park area
/// 2): a run, the Pole, the Road, a note, a point-kind feature of the line
/// type Road (which no time line shows), the Park, a run.
inline Bytes TimeLineFile()
{
    using namespace velmor::test;
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
        .Record(29, Position(0.0F, 1e-5F, 1.0F, 2.0F))
        .Record(48, FeatureStart(1, at::kPole))
        .Record(50, Code("POLE", at::kPole))
        .Record(29, Position(2e-5F, 2e-5F, 1.0F, at::kPole))
        .Record(49, FeatureEnd())
        .Record(48, FeatureStart(2, at::kRoadStart))
        .Record(50, Code("ROAD", at::kRoadStart))
        .Record(29, Position(0.0F, 3e-5F, 1.0F, at::kRoadStart))
        .Record(29, Position(3e-5F, 3e-5F, 1.0F, 5.0F))
        .Record(29, Position(3e-5F, 6e-5F, 1.0F, at::kRoadEnd))
        .Record(49, FeatureEnd())
        .Record(29, Position(4e-5F, 0.0F, 1.0F, at::kNote))
        .Record(250, Text("A note"))
        .Record(48, FeatureStart(1, 7.0F))
        .Record(50, Code("ROAD", 7.0F))
        .Record(29, Position(4e-5F, 1e-5F, 1.0F, 7.0F))
        .Record(49, FeatureEnd())
        .Record(48, FeatureStart(3, at::kParkStart))
        .Record(50, Code("PARK", at::kParkStart))
        .Record(29, Position(5e-5F, 2e-5F, 1.0F, at::kParkStart))
        .Record(29, Position(5e-5F, 5e-5F, 1.0F, 10.0F))
        .Record(29, Position(7e-5F, 5e-5F, 1.0F, at::kParkEnd))
        .Record(49, FeatureEnd())
        .Record(29, Position(8e-5F, 0.0F, 1.0F, 12.0F))
        .Record(29, Position(8e-5F, 1e-5F, 1.0F, 13.0F))
        .Record(29, Position(9e-5F, 1e-5F, 1.0F, at::kFileEnd));
    return file.Get();
}

/// The document's managers over a data file in UTM zone 31 north, and the
/// style library of the file's types (all shown by their own flag).
class DocumentFixture : public ConfigurationFolderTest
{
protected:
    DocumentFixture()
    {
        CFeatureLibrary library;
        (void)library.Load(nullptr);
        library.GetStyles().PushBack(Point("Pole", 0));
        library.GetStyles().PushBack(Line("Road"));
        library.GetStyles().PushBack(Line("Park"));
        library.SetShowMode(0);
        EXPECT_TRUE(library.Save());
        features.GetDataFile().SetWorkingFolder(velmor::test::MakeTempDir(QStringLiteral("work")));
    }

    /// Opens the bytes as a data file read-write; the open's answer.
    int Open(const Bytes& bytes)
    {
        const QString path = QDir(velmor::test::MakeTempDir(QStringLiteral("data")))
                                 .filePath(QStringLiteral("timeline.rvx"));
        velmor::test::WriteFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<qsizetype>(bytes.size())));
        return features.GetDataFile().Open(path, nullptr, tRVXDataFile::kReadWrite, false);
    }

    /// Shows or hides a type through the library and the symbology, as the
    /// feature styles dialog does.
    void ShowType(const char* name, bool shown)
    {
        CFeatureLibrary library;
        (void)library.Load(&features.GetDataFile().GetDataDictionary());
        for (std::size_t i = 0; i < library.GetStyles().GetCount(); ++i) {
            tNamedFeature* style = library.GetStyles().GetAt(i);
            if (style->GetName() == QString::fromLatin1(name)) {
                style->SetVisible(shown ? 1 : 0);
            }
        }
        symbology.SetShowMode(library.GetStyles(), 0);
    }

    [[nodiscard]] tTimeLineDocument Document()
    {
        return {features, capture, symbology, selection, &time};
    }

    bool systemSet = [this] {
        m_hub.GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(31, true)));
        return true;
    }();
    CTimeManager time{nullptr};
    plat::ServiceScope<CTimeManager> timeScope{time};
    velmor::test::tFakeProgressHost progress;
    plat::ServiceScope<CtProgressHost> progressScope{progress};
    CFeatureManager features{m_hub.GetProgramSettings(), &m_hub.GetCoordSysSettings(),
                             &m_hub.GetDisplayStyle(), [] {
                                 return velmor::test::kBaseTime;
                             }};
    CSelectionManager selection{features, nullptr, &m_hub.GetCoordSysSettings()};
    Symbols symbols;
    CFeatureSymbology symbology{features.GetDataFile(), symbols};
    CDataCapture capture{features};
};

}  // namespace timelinetest
