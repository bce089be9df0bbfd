#pragma once

#include "core/notify/Notifier.h"
#include "gui/VelmorView.h"
#include "gui/ViewWindows.h"
#include "gui/WindowKind.h"
#include "resources/ResourceIds.h"
#include "views/ui/localsites/LocalSiteVectorDialog.h"

#include <QPointer>

#include <functional>
#include <memory>

class CLocalSiteManager;
class CSelectionManager;
class CSingleSelReport;
class QDialog;
class tSelection;

namespace plat::ui {
class Dialog;
}

/// What the local-site windows reach of the program: the document's manager
/// and selection (null without a document), and the two pair dialogs, which
/// the window manager keeps.
struct tLocalSiteParts
{
    std::function<CLocalSiteManager*()> manager;
    std::function<CSelectionManager*()> selection;
    QPointer<CLocalSiteVectorDialog> addDialog;
    QPointer<CLocalSiteVectorDialog> editDialog;
};

/// The Local Site window (kind 11), form 28338: the control pairs of the
/// site being defined with their residuals (only while the last calculation
/// stands), and the buttons that add (103), edit (104), delete (105) and
/// calculate (106) them, finish the site (OK: calculate, name, make the
/// coordinate system) and close the window (2). While a pair dialog is up the
/// window's frame is hidden and disabled. User-interface thread.
class CLocalSiteView
    : public CVelmorView
    , public tLocalSiteVectorOwner
{
public:
    static constexpr int kFormId = 28338;
    static constexpr int kList = 1017;
    static constexpr int kAdd = 103;
    static constexpr int kEdit = 104;
    static constexpr int kDelete = 105;
    static constexpr int kCalculate = 106;

    CLocalSiteView(CLocalSiteManager& manager,
                   CSelectionManager* selection,
                   std::shared_ptr<tLocalSiteParts> parts);
    ~CLocalSiteView() override;

    bool OnCreate() override;
    void OnInitialUpdate() override;

    void Refresh();
    void UpdateButtons();
    void AddPair();
    void EditPair();
    void DeletePair();
    /// OK: calculates, asks for the name, makes the system; on success the
    /// site is cleared and the window closes.
    void Finish();

    [[nodiscard]] plat::ui::Dialog& GetForm() const { return *m_form; }
    [[nodiscard]] CSingleSelReport& GetReport() const { return *m_report; }

    // tLocalSiteVectorOwner
    [[nodiscard]] CLocalSiteManager& GetLocalSiteManager() override { return m_manager; }
    bool OnAddPair(const QString& name, const tPoint3& from, const tPoint3& to) override;
    bool OnEditPair(int index,
                    const QString& name,
                    const tPoint3& from,
                    const tPoint3& to) override;
    bool OnDialogClosed() override;

private:
    [[nodiscard]] QWidget* Frame();
    void ShowFrame(bool shown);
    void OpenPairDialog(bool add);
    void OnSelectionChanged(tSelection* selection);
    void CloseLater();

    CLocalSiteManager& m_manager;
    CSelectionManager* m_selection;
    std::shared_ptr<tLocalSiteParts> m_parts;
    plat::ui::Dialog* m_form;
    std::unique_ptr<CSingleSelReport> m_report;
    QString m_unitText;
    tNotifier::tSubscription m_selectionSubscription;
};

/// The Local Site window: kind 11, a tool window.
inline constexpr tWindowKind kLocalSiteKind{tViewWindows::kLocalSite, wnd::kLocalSite,
                                            cmd::ID_LOCAL_SITE, tKindFrame::Tool, u"Local Site"};
/// The Add Vector and Edit Vector windows: kinds 12 and 13, the one pair
/// dialog each.
inline constexpr tWindowKind kAddVectorKind{tViewWindows::kAddVector, wnd::kVectorDialog, 0,
                                            tKindFrame::Dialog, u"Add Vector"};
inline constexpr tWindowKind kEditVectorKind{tViewWindows::kEditVector, wnd::kVectorDialog, 0,
                                             tKindFrame::Dialog, u"Edit Vector"};

/// Registers what makes the local-site windows: the Local Site view (kind
/// 11) through `windows`, and the pair dialog of kinds 12 and 13 through
/// `registerDialog` (the window manager's).
void RegisterLocalSiteWindows(
    tViewWindows& windows,
    const std::function<void(int kind, std::function<std::unique_ptr<QDialog>()>)>& registerDialog,
    std::function<CLocalSiteManager*()> manager,
    std::function<CSelectionManager*()> selection);
