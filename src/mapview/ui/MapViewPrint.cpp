#include "comui/files/Path.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "graphics/paint/PortView.h"
#include "gui/ViewWindows.h"
#include "mapview/MapPrintLayout.h"
#include "mapview/MapPrintLayouts.h"
#include "mapview/PrintPort.h"
#include "mapview/ui/MapDocument.h"
#include "mapview/ui/MapView.h"
#include "mapview/ui/MapViewWindow.h"
#include "platform/kernel/Services.h"
#include "platform/ui/Printer.h"
#include "platform/ui/PrinterPage.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WaitCursor.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

// The Map view's printing: the map as the window shows it, fitted to the
// page, or through a print layout.

namespace {

/// The string of "(combined data files)", the file text without a file.
constexpr int kNoFileText = str::kTextCombinedTitle;
/// A print to a file that cannot be written (the file, the system's
/// reason), and a print the printer did not take.
constexpr int kTextFileNotWritten = 2932;
constexpr int kTextNotPrinted = 2933;
/// The print's progress (%1 the data file's name).
constexpr int kTextPrinting = 2937;

/// The printable area of a page layout's sheet in sheet metres (origin at
/// the sheet's lower-left corner, y up).
tExtents PrintableSheetArea(const QPageLayout& layout)
{
    const QRectF sheet = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    tExtents area(1);
    if (sheet.isValid() && paint.isValid()) {
        area.Set(paint.left() * 0.001, (sheet.height() - paint.bottom()) * 0.001,
                 paint.right() * 0.001, (sheet.height() - paint.top()) * 0.001);
    }
    return area;
}

std::function<bool(QPrinter&, QWidget*)>& PrinterChooser()
{
    static std::function<bool(QPrinter&, QWidget*)> chooser;
    return chooser;
}

/// The progress of one print: a progress dialog with Cancel over the window
/// that asked for the print (the preview's, when it is modal), which keeps
/// the user's input and the program's messages away from every other window
/// until the print is over. What the page waits for is named in it. The
/// program's end presses its Cancel. It counts what it is told, for
/// CMapView::GetPrintReports.
class tPrintProgress : public tDrawProgress
{
public:
    /// `reports` (the view's) are counted from nothing as the print goes.
    tPrintProgress(QWidget* owner, const QString& text, CMapView::tPrintReports& reports)
        : m_progress(owner, 100.0)
        , m_text(text)
        , m_reports(reports)
    {
        m_reports = {};
        m_progress.SetCaption(text);
    }

    [[nodiscard]] bool Step(std::size_t done, std::size_t count) override
    {
        ++m_reports.drawn;
        if (m_cancelFound) {
            ++m_reports.drawnAfterCancel;
        }
        if (count != 0) {
            m_progress.SetPosition(100.0 * static_cast<double>(done) / static_cast<double>(count));
        }
        m_cancelFound = m_progress.IsCancelled();
        return !m_cancelFound;
    }
    [[nodiscard]] bool IsCancelled() const override { return m_progress.IsCancelled(); }
    void SetWaitingFor(const QString& what) override
    {
        m_progress.SetCaption(what.isEmpty() ? m_text : what);
    }

    /// A part of the page's file written: lets the events in, as a step of
    /// the drawing does. False: cancelled, the rest need not be kept.
    [[nodiscard]] bool Written()
    {
        ++m_reports.written;
        m_progress.SetPosition(m_progress.GetPosition());
        return !m_progress.IsCancelled();
    }

private:
    CProgress m_progress;
    QString m_text;
    CMapView::tPrintReports& m_reports;
    bool m_cancelFound = false;
};

/// The PDF file of a print. It is written as a file of its own in the
/// folder of the one named, which takes the name only once the page is
/// whole (commit): a print cancelled, failed or ended by the program's end
/// leaves nothing behind, nor a file of that name changed. The page is
/// compressed and written as its painter ends, which for a page of a
/// million places takes seconds: every part written lets the print's
/// progress in (its Cancel, the window system's questions, the repaints).
/// Once cancelled, what is left to write is not kept.
class tPageFile : public QSaveFile
{
public:
    explicit tPageFile(const QString& name)
        : QSaveFile(name)
    {}

    /// Told of every part written; false: cancelled.
    void SetWritten(std::function<bool()> written) { m_written = std::move(written); }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        if (!m_dropping && m_written && !m_written()) {
            m_dropping = true;
            cancelWriting();
        }
        if (m_dropping) {
            return size;  // taken and dropped: the page's writer goes on to its end
        }
        return QSaveFile::writeData(data, size);
    }

private:
    std::function<bool()> m_written;
    bool m_dropping = false;
};

}  // namespace

// --- Printing through a print layout

CMapView::PrinterChooserScope::PrinterChooserScope(std::function<bool(QPrinter&, QWidget*)> chooser)
    : HookScope(PrinterChooser(), std::move(chooser))
{}

void CMapView::DropPlotLayout()
{
    m_plotLayout.reset();
}

void CMapView::OnPrintCommand()
{
    if (IsPrinting()) {
        return;  // one print at a time: the page being drawn stays as it is
    }
    // Print in the print preview of a kept layout asks for the print at once.
    if (m_plotLayout) {
        m_plotLayout->SetPrintNow(true);
        return;
    }
    OnFilePrint();
}

void CMapView::OnPrintPreviewCommand()
{
    if (m_plotLayout || IsPrinting()) {
        return;  // the layout's own preview is showing
    }
    RunPrintPreview();
}

void CMapView::PrintLayout()
{
    tMapPrintLayouts* layouts = plat::Services::Find<tMapPrintLayouts>();
    if (layouts == nullptr || IsPrinting()) {
        return;
    }
    bool existed = true;
    if (!m_plotLayout) {
        m_plotLayout = layouts->MakeLayout(*m_view);
        existed = false;
        if (!m_plotLayout) {
            return;
        }
    } else if (m_plotLayout->IsPrintNow()) {
        OnFilePrint();
        DropPlotLayout();
        return;
    }
    m_plotLayout->SetFileText(PrintFileText());
    const int answer = layouts->RunDialog(&m_mainFrame.GetOwnerWidget(), *m_plotLayout, existed);
    if (answer == plat::IDOK) {
        OnFilePrint();
        DropPlotLayout();
    } else if (answer == tMapPrintLayouts::kPreview) {
        m_previewActive = true;
        RunPrintPreview();
        OnEndPrintPreview();
    } else {
        DropPlotLayout();
    }
}

void CMapView::OnEndPrintPreview()
{
    // The dialog comes back for the kept layout.
    m_mainFrame.PostFrameCommand(cmd::ID_PRINT_LAYOUT);
    m_previewActive = false;
}

void CMapView::OnFilePrint()
{
    QPrinter& printer = plat::Services::Get<plat::ui::Printer>().Get();
    // The print job bears the layout's title, else the data file's name.
    printer.setDocName(m_plotLayout ? m_plotLayout->GetTitle() : PrintFileText());
    // One page.
    printer.setFromTo(1, 1);
    bool chosen = false;
    if (PrinterChooser()) {
        chosen = PrinterChooser()(printer, &m_mainFrame.GetOwnerWidget());
    } else {
        QPrintDialog dialog(&printer, &m_mainFrame.GetOwnerWidget());
        dialog.setMinMax(1, 1);
        chosen = dialog.exec() == QDialog::Accepted;
    }
    if (chosen) {
        (void)PrintReported(printer);
    }
}

QString CMapView::PrintFileText() const
{
    if (const tMapDocument* document = Document()) {
        const tRVXDataFile& file = document->GetFeatureManager().GetDataFile();
        if (file.IsOpen()) {
            return CtPath::GetFileName(file.GetPathName());
        }
    }
    return LoadResString(kNoFileText);
}

bool CMapView::PrintReported(QPrinter& printer)
{
    QWidget* const owner = &m_mainFrame.GetOwnerWidget();
    const QString file =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    QString error;
    const bool printed = file.isEmpty() ? PrintTo(printer) : PrintToPdf(printer, file, error);
    if (!error.isEmpty()) {
        // The file could not take the page: nothing was drawn.
        (void)CMessage::Error(
            LoadResString(kTextFileNotWritten).arg(QDir::toNativeSeparators(file), error), owner)
            .Show();
        return false;
    }
    if (printed && !m_printCancelled) {
        return true;
    }
    if (!m_printCancelled) {
        (void)CMessage::Error(LoadResString(kTextNotPrinted), owner).Show();
    }
    return false;
}

bool CMapView::PrintToPdf(QPrinter& printer, const QString& file, QString& error)
{
    m_printCancelled = false;
    if (IsPrinting()) {
        return false;
    }
    tPageFile output(file);
    // Unbuffered: every part the writer writes reaches writeData at once.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = output.errorString();
        return false;
    }
    output.SetWritten([this] {
        return m_printProgress == nullptr
               || static_cast<tPrintProgress&>(*m_printProgress).Written();
    });
    QPdfWriter writer(&output);
    writer.setPdfVersion(printer.pdfVersion());
    writer.setResolution(printer.resolution());
    (void)writer.setPageLayout(printer.pageLayout());
    writer.setTitle(printer.docName());
    writer.setCreator(printer.creator());
    const bool printed = PrintOn(writer, plat::ui::PageGeometryOf(writer));
    // The page is whole only when the painter ended without a Cancel.
    return printed && !m_printCancelled && output.commit();
}

void CMapView::RunPrintPreview()
{
    QPrinter& printer = plat::Services::Get<plat::ui::Printer>().Get();
    QDialog preview(&m_mainFrame.GetOwnerWidget());
    preview.setWindowTitle(LoadResString(kWindowKind.titleId).section(u'\n', 0, 0));
    auto* layout = new QVBoxLayout(&preview);
    auto* pages = new QPrintPreviewWidget(&printer, &preview);
    QObject::connect(pages, &QPrintPreviewWidget::paintRequested, &preview,
                     [this](QPrinter* page) { (void)PrintTo(*page); });
    layout->addWidget(pages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &preview);
    QPushButton* print = buttons->addButton(LoadResString(cmd::ID_FILE_PRINT).section(u'\n', 1, 1),
                                            QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("print"));
    // Print goes through the frame's print command: a kept layout is marked
    // for printing (the dialog comes back and prints at once); the map
    // alone goes to the print dialog.
    QObject::connect(print, &QPushButton::clicked, &preview, [this, &preview] {
        (void)m_mainFrame.RouteFrameCommand(cmd::ID_FILE_PRINT);
        preview.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &preview, &QDialog::reject);
    layout->addWidget(buttons);
    preview.resize(600, 700);
    // The page is drawn before the preview shows, and a page whose drawing
    // was cancelled (while it waited for an internet map, say) is not
    // shown at all: its Print would print more than it shows. A close of
    // the main window asked meanwhile then finds no preview in its way.
    m_printCancelled = false;
    pages->updatePreview();
    if (m_printCancelled) {
        return;
    }
    (void)preview.exec();
}

bool CMapView::PrintTo(QPrinter& printer)
{
    return PrintOn(printer, plat::ui::PageGeometryOf(printer));
}

bool CMapView::PrintOn(QPagedPaintDevice& device, const plat::PageGeometry& geometry)
{
    m_printCancelled = false;
    if (IsPrinting()) {
        return false;  // a preview's page asked for inside a print: none
    }
    m_sheetArea = PrintableSheetArea(device.pageLayout());
    QPainter painter(&device);
    if (!painter.isActive()) {
        return false;
    }
    // A modal window (the print preview) keeps the progress usable only
    // as its own child.
    QWidget* const modal = QApplication::activeModalWidget();
    m_printProgress = std::make_unique<tPrintProgress>(
        modal != nullptr ? modal : &m_mainFrame.GetOwnerWidget(),
        FormatMessage(LoadResString(kTextPrinting), {PrintFileText()}), m_printReports);
    {
        plat::ui::PrinterPage page(device, painter, geometry);
        OnBeginPrinting(page.GetDC());
        OnPrint(page.GetDC());
        OnEndPrinting();
    }
    // The painter's end writes the page (a PDF writer compresses it then,
    // reporting to the progress as it goes); the progress ends after it,
    // and what it held then runs.
    const bool ended = painter.end();
    m_printCancelled = m_printProgress->IsCancelled();
    m_printProgress.reset();
    return ended;
}

void CMapView::OnBeginPrinting(plat::DeviceContext& printerDC)
{
    tRefHandle<tPort> port(new tPrintPort(&printerDC));
    port->SetDrawProgress(m_printProgress.get());
    m_view->BuildPrintLayers(port, &m_printContext);
    m_printView = std::make_unique<tPortView>(port);
    m_printView->SetContext(&m_printContext);
    // The print viewport draws through the print port's device.
    const tRefHandle<tViewport>& viewport = m_view->GetPrintViewport();
    viewport->SetDevice(m_printView->GetViewport()->GetDevice());
    if (auto* printPort = dynamic_cast<tPrintPort*>(port.Get())) {
        (void)SetupPrintTransform(*printPort, 1.0);
    }
    m_printView->SetViewport(viewport);
}

bool CMapView::SetupPrintTransform(tPrintPort& port, double factor)
{
    const tRefHandle<tViewport>& viewport = m_view->GetPrintViewport();
    const bool opened = !port.IsDrawing();
    if (opened) {
        port.Begin();
    }
    // The sheet's origin is the paper's corner: the printable area's offset
    // in view metres moves it there.
    const QPointF offset = port.GetPhysicalOffset();
    const QPointF origin = viewport->GetDevice().Inverse().TransformPoint(offset.x(), offset.y());
    tMatrix worldToView;
    worldToView.Translate(-origin.x(), origin.y(), 0.0);
    const plat::DeviceContext* dc = port.GetPrinterDC();
    const int resolutionX = dc != nullptr ? dc->GetDeviceCaps(plat::kCapLogPixelsX) : 96;
    const int resolutionY = dc != nullptr ? dc->GetDeviceCaps(plat::kCapLogPixelsY) : 96;
    if (opened) {
        port.End();
    }
    m_printContext.lineScaleX = 0.005 / (16.0 * resolutionX) * factor;
    m_printContext.lineScaleY = 0.005 / (16.0 * resolutionY) * factor;
    m_printContext.printing = 1;
    m_printContext.printFactor = factor;
    tMatrix mapToPage;
    tExtents frame(1);
    if (m_plotLayout ? !m_plotLayout->GetMapToPageTransform(mapToPage, frame)
                     : !FitToSheet(mapToPage, frame)) {
        return false;
    }
    viewport->SetWorld(mapToPage);
    viewport->SetView(worldToView);
    (void)viewport->SetWorldExtents(tViewport::kWorldSpace, frame);
    const tExtents pixels = tArtistView::TransformExtents(
        tArtistView::TransformExtents(frame, worldToView), viewport->GetDevice());
    m_printContext.mapFrame = {static_cast<std::int32_t>(std::lround(pixels.x1)),
                               static_cast<std::int32_t>(std::lround(pixels.y1)),
                               static_cast<std::int32_t>(std::lround(pixels.x2)),
                               static_cast<std::int32_t>(std::lround(pixels.y2))};
    return true;
}

bool CMapView::FitToSheet(tMatrix& mapToPage, tExtents& frame) const
{
    // What the window shows, at the window's proportions, as large as the
    // printable area takes it and centred in it.
    const tExtents shown = m_view->GetViewExtents();
    const QSize client = m_window->GetClientSize();
    const double shownWidth = shown.x2 - shown.x1;
    const double shownHeight = shown.y2 - shown.y1;
    const double areaWidth = m_sheetArea.x2 - m_sheetArea.x1;
    const double areaHeight = m_sheetArea.y2 - m_sheetArea.y1;
    if (shown.IsEmpty() || m_sheetArea.IsEmpty() || client.isEmpty() || !(shownWidth > 0.0)
        || !(shownHeight > 0.0) || !(areaWidth > 0.0) || !(areaHeight > 0.0)) {
        return false;
    }
    const double aspect = static_cast<double>(client.width()) / client.height();
    double width = areaWidth;
    double height = width / aspect;
    if (height > areaHeight) {
        height = areaHeight;
        width = height * aspect;
    }
    const QPointF centre = m_sheetArea.Centre();
    frame.Set(centre.x() - width / 2.0, centre.y() - height / 2.0, centre.x() + width / 2.0,
              centre.y() + height / 2.0);
    const QPointF middle = shown.Centre();
    mapToPage.SetIdentity();
    mapToPage.Translate(-middle.x(), -middle.y(), 0.0);
    mapToPage.Scale(width / shownWidth, height / shownHeight, 1.0);
    mapToPage.Translate(centre.x(), centre.y(), 0.0);
    return true;
}

void CMapView::OnPrint(plat::DeviceContext& printerDC)
{
    tPrintPort* port = m_view->GetPrintPort();
    if (port == nullptr) {
        return;
    }
    std::optional<plat::WaitCursor> wait;
    if (m_previewActive) {
        wait.emplace();
    }
    port->SetPrinterDC(&printerDC);
    const plat::RECT previous = port->GetPrintArea();
    port->SetPrintArea(m_printContext.mapFrame);
    m_view->OnPrint();
    port->SetPrintArea(previous);
    if (m_plotLayout && m_printView) {
        m_plotLayout->Draw(*m_printView);
    }
}

void CMapView::OnEndPrinting()
{
    m_printView.reset();
    m_view->OnEndPrinting();
    m_printContext.printing = 0;
}
