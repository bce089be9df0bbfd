#pragma once

#include "backgrounds/ui/BackgroundFilesDialog.h"
#include "backgrounds/webmap/HttpSession.h"
#include "graphics/geometry/Extents.h"

#include <QString>

#include <functional>
#include <memory>

class CBackgroundEntry;
class CImageAreaDialog;
class CMapServerProxy;
class CWebWizard;

/// The backgrounds dialog with internet maps: adds one through the web-map
/// wizard, edits its service choice, saves an image of it through the
/// suite's web download tool, and shows the coordinate system and layers of
/// the selected one. Internet maps are kind-15 entries of the list that
/// hold their service's proxy.
class CInternetBackgroundDlg : public CBackgroundFilesDlg
{
public:
    static constexpr int kDetailsCaption = 775;
    static constexpr int kAddInternetMap = 760;
    static constexpr int kEditInternetMap = 776;
    static constexpr int kSaveImage = 777;
    static constexpr int kCoordSysCaption = 778;
    static constexpr int kCoordSysText = 779;
    static constexpr int kLayersCaption = 780;
    static constexpr int kLayersText = 781;

    /// Runs the wizard; its result (QDialog::Accepted when finished).
    using tRunWizard = std::function<int(CWebWizard&)>;
    /// Runs the image area dialog; true for OK.
    using tRunImageArea = std::function<bool(CImageAreaDialog&)>;
    /// The image file to create, from a start folder and a proposed name;
    /// empty: Cancel.
    using tChooseImage =
        std::function<QString(QWidget* parent, const QString& folder, const QString& name)>;
    /// The map window's view extent and the document's system; false when no
    /// map window shows data.
    using tViewExtent = std::function<bool(tExtents& view, CtCoordinateSystem& system)>;

    CInternetBackgroundDlg(CBackgroundList& list,
                           const CtCoordSysStore& store,
                           const CtCoordinateSystem& current,
                           tBackgroundFilePolicy& policy,
                           int descriptionId,
                           int selectionId1,
                           int selectionId2,
                           QString defaultFolder,
                           bool showChoice,
                           QWidget* parent);
    ~CInternetBackgroundDlg() override;

    void SetWizardRunner(tRunWizard run) { m_runWizard = std::move(run); }
    void SetImageAreaRunner(tRunImageArea run) { m_runImageArea = std::move(run); }
    void SetImageChooser(tChooseImage choose) { m_chooseImage = std::move(choose); }
    void SetViewExtent(tViewExtent view) { m_viewExtent = std::move(view); }
    /// The folder of the download lists (tests).
    void SetInfoFolder(QString folder) { m_infoFolder = std::move(folder); }
    void SetHttpLimits(tHttpLimits limits) { m_limits = limits; }

    void AddInternetMap();
    void AddOrUpdateInternetEntry(std::unique_ptr<CMapServerProxy> proxy,
                                  std::unique_ptr<CtCoordinateSystem> system);
    void EditInternetMap(bool start);
    void SaveInternetMapImage();
    /// The selected rows go; internet maps let go of their layers first.
    void RemoveSelected() override;

    void UpdateButtons() override;
    void ReloadList() override;

    /// The internet map of the only selected row; null otherwise.
    [[nodiscard]] CBackgroundEntry* SelectedInternetEntry() const;

protected:
    bool OnInitDialog() override;

private:
    void ShowInternetControls(bool show);
    [[nodiscard]] std::unique_ptr<CWebWizard> NewWizard(std::unique_ptr<CMapServerProxy> proxy,
                                                        int mode,
                                                        bool start,
                                                        const CtCoordinateSystem& system);

    tRunWizard m_runWizard;
    tRunImageArea m_runImageArea;
    tChooseImage m_chooseImage;
    tViewExtent m_viewExtent;
    QString m_infoFolder;
    tHttpLimits m_limits;
    const CtCoordSysStore& m_coordSysStore;
};
