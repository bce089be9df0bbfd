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
#include "mapview/ui/PageJob.h"
#include "mapview/ui/RecordedPage.h"
#include "platform/kernel/Services.h"
#include "platform/ui/Printer.h"
#include "platform/ui/PrinterPage.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WaitCursor.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QBuffer>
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
#include <QScreen>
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
/// Added to the reason when a file written in its place (its folder takes
/// no new file) failed part of the way.
constexpr int kTextFileDamaged = 2935;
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
/// CMapView::GetPrintReports. The drawing of the page fills the bar up to
/// its share; the page's own job (its file, its picture) the rest.
class tPrintProgress : public tDrawProgress
{
public:
    /// `reports` (the view's) are counted from nothing as the print goes.
    tPrintProgress(QWidget* owner,
                   const QString& text,
                   double drawnShare,
                   CMapView::tPrintReports& reports)
        : m_progress(owner, 100.0)
        , m_text(text)
        , m_drawnShare(drawnShare)
        , m_reports(reports)
    {
        m_reports = {};
        m_progress.SetCaption(text);
        m_progress.SetForwardOnly(true);
    }

    [[nodiscard]] bool Step(std::size_t done, std::size_t count) override
    {
        ++m_reports.drawn;
        if (m_cancelFound) {
            ++m_reports.drawnAfterCancel;
        }
        if (count != 0) {
            m_progress.SetPosition(100.0 * m_drawnShare * static_cast<double>(done)
                                   / static_cast<double>(count));
        }
        m_cancelFound = m_progress.IsCancelled();
        return !m_cancelFound;
    }
    [[nodiscard]] bool IsCancelled() const override { return m_progress.IsCancelled(); }
    void SetWaitingFor(const QString& what) override
    {
        m_progress.SetCaption(what.isEmpty() ? m_text : what);
    }

    /// The page's job has done `part` (0 to 1) of its work.
    void ShowJob(double part)
    {
        ++m_reports.written;
        m_progress.SetPosition(100.0 * (m_drawnShare + (1.0 - m_drawnShare) * part));
    }

private:
    CProgress m_progress;
    QString m_text;
    double m_drawnShare;
    CMapView::tPrintReports& m_reports;
    bool m_cancelFound = false;
};

/// The share of the bar that the drawing of a page takes when a job
/// finishes the page: about its share of the time for a page of a million
/// places.
constexpr double kDrawnShare = 0.3;

/// What a PDF file is made with, taken from the printer the user chose.
struct tPdfSettings
{
    QPagedPaintDevice::PdfVersion version = QPagedPaintDevice::PdfVersion_1_4;
    int resolution = 1200;
    QPageLayout layout;
    QString title;
    QString creator;
    bool grey = false;

    explicit tPdfSettings(const QPrinter& printer)
        : version(printer.pdfVersion())
        , resolution(printer.resolution())
        , layout(printer.pageLayout())
        , title(printer.docName())
        , creator(printer.creator())
        , grey(printer.colorMode() == QPrinter::GrayScale)
    {}

    void Apply(QPdfWriter& writer) const
    {
        writer.setPdfVersion(version);
        writer.setResolution(resolution);
        static_cast<void>(writer.setPageLayout(layout));
        writer.setTitle(title);
        writer.setCreator(creator);
    }
};

/// What became of a PDF job: whether the page reached its file, else the
/// system's reason when the file could not be written (with what became of
/// a file written in its place); none when the PDF writer failed.
struct tPdfOutcome
{
    bool written = false;
    QString error;
};

/// A PDF writer's compression of a page (at its painter's end, telling
/// nothing as it goes) takes about this much of the time it took to play
/// the page into the writer: a page of a million places measured.
constexpr double kCompressionPerPlay = 0.7;

/// The whole PDF into the file: as a file of its own in the same folder
/// that takes the name once whole, or, where the folder takes no new file,
/// written in the old file's place. Empty, or the system's reason (and what
/// became of a file written in its place).
QString WritePdf(const QString& file, const QByteArray& bytes)
{
    QSaveFile out(file);
    bool inPlace = false;
    if (!out.open(QIODevice::WriteOnly)) {
        if (!QFileInfo::exists(file)) {
            return out.errorString();
        }
        // The old file is not changed unless it can be opened for writing.
        out.setDirectWriteFallback(true);
        inPlace = true;
        if (!out.open(QIODevice::WriteOnly)) {
            return out.errorString();
        }
    }
    if (out.write(bytes) == bytes.size() && out.commit()) {
        return {};
    }
    QString reason = out.errorString();
    if (inPlace) {
        reason += u'\n' + LoadResString(kTextFileDamaged);
    }
    out.cancelWriting();
    return reason;
}

/// Whether the file can take a page, before anything is drawn: a new file
/// in its folder, or else the file itself, written in its place. The
/// system's reason when not.
QString PdfTargetProblem(const QString& file)
{
    QSaveFile probe(file);
    if (probe.open(QIODevice::WriteOnly)) {
        probe.cancelWriting();  // nothing was made under any name
        return {};
    }
    const QFileInfo info(file);
    if (info.exists() && info.isFile() && info.isWritable()) {
        return {};
    }
    return probe.errorString();
}

/// The size in pixels of the preview's picture of a page of that paper (in
/// the page's device pixels): the page as large as the screen of `window`
/// can show it whole, in the screen's own pixels.
QSize PreviewSize(QWidget* window, const QSize& paper)
{
    QScreen* screen = window != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    QSizeF room(1024, 768);
    double ratio = 1.0;
    if (screen != nullptr) {
        room = screen->availableGeometry().size();
        ratio = screen->devicePixelRatio();
    }
    if (paper.isEmpty()) {
        return {};
    }
    const QSizeF fitted = QSizeF(paper).scaled(room * ratio, Qt::KeepAspectRatio);
    // Never more pixels than the page has.
    const QSizeF size = fitted.width() > paper.width() ? QSizeF(paper) : fitted;
    return QSize(std::max(1, static_cast<int>(std::lround(size.width()))),
                 std::max(1, static_cast<int>(std::lround(size.height()))));
}

/// The whole sheet of a recorded page as a picture of that size, white
/// where nothing is drawn: its job's work, counted as it is played.
QImage PagePicture(const tRecordedPage& page, const QSize& size, bool grey, tPageJob& job)
{
    const plat::PageGeometry& sheet = page.GetGeometry();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Fonts sized in points take the page's resolution.
    constexpr double kInchesPerMetre = 1.0 / 0.0254;
    image.setDotsPerMeterX(static_cast<int>(std::lround(sheet.dpiX * kInchesPerMetre)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(sheet.dpiY * kInchesPerMetre)));
    // The page's origin is the printable area's corner.
    QTransform base;
    base.scale(static_cast<double>(size.width()) / std::max(1, sheet.paper.width()),
               static_cast<double>(size.height()) / std::max(1, sheet.paper.height()));
    base.translate(sheet.offset.x(), sheet.offset.y());
    QPainter painter(&image);
    if (!page.Play(painter, base, {grey, &job.GetDone(), [&job] {
                                       return job.IsDropped();
                                   }})) {
        return {};
    }
    painter.end();
    return image;
}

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
    error = PdfTargetProblem(file);
    if (!error.isEmpty()) {
        return false;
    }
    // The page is drawn as onto a PDF writer of the printer's settings, and
    // made into the file by a job of its own.
    const tPdfSettings settings(printer);
    QBuffer nowhere;
    QPdfWriter shape(&nowhere);
    settings.Apply(shape);
    auto page = std::make_shared<tRecordedPage>(plat::ui::PageGeometryOf(shape));
    auto outcome = std::make_shared<tPdfOutcome>();
    const bool printed = PrintOn(*page, shape.pageLayout(), [&] {
        const std::size_t work = page->GetWork();
        const auto compression =
            static_cast<std::size_t>(kCompressionPerPlay * static_cast<double>(work));
        return tPageJob::Start(work + compression, [page, settings, file, outcome, work,
                                                    compression](tPageJob& job) {
            // The page's PDF in memory: nothing reaches the disk before it
            // is whole.
            QBuffer spool;
            if (!spool.open(QIODevice::WriteOnly)) {
                return;
            }
            {
                QPdfWriter writer(&spool);
                settings.Apply(writer);
                QPainter painter(&writer);
                const auto start = std::chrono::steady_clock::now();
                if (!painter.isActive()
                    || !page->Play(painter, QTransform(), {settings.grey, &job.GetDone(), [&job] {
                                                               return job.IsDropped();
                                                           }})) {
                    return;  // the writer's end compresses no more than was played
                }
                job.BeginUntold(compression, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                 (std::chrono::steady_clock::now() - start)
                                                 * kCompressionPerPlay));
                painter.end();
            }
            job.GetDone().store(work + compression);
            if (job.BeginCommit()) {
                outcome->error = WritePdf(file, spool.data());
                outcome->written = outcome->error.isEmpty();
            }
        });
    });
    if (!printed || m_printCancelled) {
        return false;
    }
    error = outcome->error;
    return outcome->written;
}

void CMapView::RunPrintPreview()
{
    QPrinter& printer = plat::Services::Get<plat::ui::Printer>().Get();
    // The page is drawn before the preview shows, then made into a picture
    // as large as the screen shows it, once, off the user-interface thread:
    // the preview shows that picture at every paint. A page whose drawing
    // was cancelled (while it waited for an internet map, say) is not
    // shown at all: its Print would print more than it shows. A close of
    // the main window asked meanwhile then finds no preview in its way.
    const plat::PageGeometry geometry = plat::ui::PageGeometryOf(printer);
    const QSize pictureSize = PreviewSize(&m_mainFrame.GetOwnerWidget(), geometry.paper);
    auto page = std::make_shared<tRecordedPage>(geometry);
    auto picture = std::make_shared<QImage>();
    const bool grey = printer.colorMode() == QPrinter::GrayScale;
    m_printCancelled = false;
    const bool drawn = PrintOn(*page, printer.pageLayout(), [&] {
        return tPageJob::Start(page->GetWork(), [page, picture, pictureSize, grey](tPageJob& job) {
            QImage image = PagePicture(*page, pictureSize, grey, job);
            if (!job.IsDropped()) {
                *picture = std::move(image);
            }
        });
    });
    if (!drawn || m_printCancelled || picture->isNull()) {
        return;
    }
    QDialog preview(&m_mainFrame.GetOwnerWidget());
    preview.setWindowTitle(LoadResString(kWindowKind.titleId).section(u'\n', 0, 0));
    auto* layout = new QVBoxLayout(&preview);
    auto* pages = new QPrintPreviewWidget(&printer, &preview);
    QObject::connect(pages, &QPrintPreviewWidget::paintRequested, &preview,
                     [picture, geometry](QPrinter* shown) {
                         // The picture over the whole sheet, whose corner
                         // lies before the printable area's.
                         QPainter painter(shown);
                         painter.setRenderHint(QPainter::SmoothPixmapTransform);
                         painter.drawImage(
                             QRectF(-QPointF(geometry.offset), QSizeF(geometry.paper)), *picture);
                     });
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
    pages->updatePreview();
    (void)preview.exec();
}

bool CMapView::PrintTo(QPrinter& printer)
{
    return PrintOn(printer, printer.pageLayout());
}

bool CMapView::PrintOn(QPaintDevice& device,
                       const QPageLayout& layout,
                       const std::function<std::shared_ptr<tPageJob>()>& startJob)
{
    m_printCancelled = false;
    if (IsPrinting()) {
        return false;  // a preview's page asked for inside a print: none
    }
    auto* const recorded = dynamic_cast<tRecordedPage*>(&device);
    auto* const printer = dynamic_cast<QPrinter*>(&device);
    if (recorded == nullptr && printer == nullptr) {
        return false;
    }
    const plat::PageGeometry geometry =
        recorded != nullptr ? recorded->GetGeometry() : plat::ui::PageGeometryOf(*printer);
    m_sheetArea = PrintableSheetArea(layout);
    QPainter painter(&device);
    if (!painter.isActive()) {
        return false;
    }
    // A modal window (the print preview) keeps the progress usable only
    // as its own child.
    QWidget* const modal = QApplication::activeModalWidget();
    auto progress = std::make_unique<tPrintProgress>(
        modal != nullptr ? modal : &m_mainFrame.GetOwnerWidget(),
        FormatMessage(LoadResString(kTextPrinting), {PrintFileText()}),
        startJob ? kDrawnShare : 1.0, m_printReports);
    tPrintProgress& shown = *progress;
    m_printProgress = std::move(progress);
    {
        plat::ui::PrinterPage page(device, painter, geometry);
        OnBeginPrinting(page.GetDC());
        OnPrint(page.GetDC());
        OnEndPrinting();
    }
    // The painter's end writes a printer's page; a recorded page is whole.
    bool ended = painter.end();
    m_printCancelled = shown.IsCancelled();
    if (ended && !m_printCancelled && startJob) {
        // The page's job under the same progress: a Cancel (or the
        // program's end) drops it at once.
        const std::shared_ptr<tPageJob> job = startJob();
        ended = job != nullptr
                && job->Wait([&shown](double part) { shown.ShowJob(part); },
                             [&shown] { return shown.IsCancelled(); });
        m_printCancelled = job != nullptr && !ended;
    }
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
