/*
 * Builds the about dialog in two stages: a template made from library strings creates the numbered
 * controls, then the constructor adds the pixmaps, the version text and a read-only text box.
 * Control ids are offsets from the caller's first id, so MakeTemplate, the constructor and
 * GetPictureId have to agree on them. A click on the picture ends in the virtual OnCommand, where
 * a derived class can act on it.
 */
#include "comui/ui/KorvaneAboutBox.h"

#include "comui/ModuleState.h"
#include "comui/app/VersionInfo.h"
#include "platform/gdi/Dib.h"
#include "resources/BitmapResources.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QString LibraryString(int id)
{
    return CtModuleState::SharedLibrary().LoadString(id);
}

/// A bitmap of the program's resources as an image; null when there is none.
QImage ResourceImage(int id)
{
    const std::vector<std::uint8_t> packed = FindBitmapResource(QString::number(id));
    const std::optional<plat::DibView> dib = plat::ReadPackedDib(packed);
    if (!dib) {
        return {};
    }
    const plat::BitmapHandle bitmap = plat::CreateDIBitmap(*dib);
    return bitmap ? bitmap->image : QImage();
}

plat::ui::DialogTemplate MakeTemplate(int first)
{
    using plat::ui::ControlKind;
    plat::ui::DialogTemplate made{
        0, LibraryString(4400).arg(QCoreApplication::applicationName()), 0, {}};
    made.controls = {
        {first, ControlKind::Label, {}, 0, 0, 1, false},
        {first + 1, ControlKind::Label, QCoreApplication::applicationName(), 0, 1, 2, false},
        {first + 2, ControlKind::Label, {}, 1, 1, 2, false},
        {first + CKorvaneAboutBox::kPictureOffset, ControlKind::Button, {}, 2, 0, 1, false},
        {plat::ui::IDC_OK, ControlKind::DefaultButton, LibraryString(4402), 4, 2, 1, false},
    };
    return made;
}

}  // namespace

CKorvaneAboutBox::CKorvaneAboutBox(int iconId,
                                   int pictureId,
                                   QWidget* owner,
                                   bool stretchPicture,
                                   int firstControlId)
    : plat::ui::Dialog(MakeTemplate(firstControlId), owner)
    , m_firstControlId(firstControlId)
{
    if (auto* const icon = GetItem<QLabel>(firstControlId)) {
        icon->setPixmap(QPixmap::fromImage(ResourceImage(iconId)));
    }
    // A failed read does not stop the box: the version line then shows whatever GetFileVersion
    // gives.
    CtVersionInfo version;
    (void)version.Read();
    SetDlgItemText(firstControlId + 2, LibraryString(4401).arg(version.GetFileVersion()));

    if (auto* const picture = GetItem<QPushButton>(GetPictureId())) {
        const QImage image = ResourceImage(pictureId);
        picture->setFlat(true);
        picture->setIcon(QIcon(QPixmap::fromImage(image)));
        picture->setIconSize(image.size());
        if (stretchPicture) {
            picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        } else {
            // The button is fixed a little larger than its picture: an image of 100 by 50 gives
            // 104 by 54.
            picture->setFixedSize(image.size() + QSize(4, 4));
        }
        // The virtual call happens at the click, after construction, so it reaches a derived
        // class's OnCommand; a direct call from this constructor would not.
        OnNotify(GetPictureId(), plat::ui::BN_CLICKED, [this] { (void)OnCommand(GetPictureId()); });
    }

    m_acknowledgement = new QPlainTextEdit(this);
    m_acknowledgement->setReadOnly(true);
    // With a first id of 100 the name is "103", a number the template leaves free between the
    // version (102) and the picture (106).
    m_acknowledgement->setObjectName(QString::number(firstControlId + 3));
    m_acknowledgement->setPlainText(LibraryString(4403));
    m_acknowledgement->setMinimumSize(420, 200);
    if (auto* const grid = qobject_cast<QGridLayout*>(layout())) {
        // Takes rows 2 and 3, columns 1 and 2, beside the picture and above the OK button on row
        // 4.
        grid->addWidget(m_acknowledgement, 2, 1, 2, 2);
    }
}

CKorvaneAboutBox::~CKorvaneAboutBox() = default;

QString CKorvaneAboutBox::GetAcknowledgement() const
{
    return m_acknowledgement->toPlainText();
}

void CKorvaneAboutBox::SetAcknowledgement(const QString& text)
{
    m_acknowledgement->setPlainText(text);
}

bool CKorvaneAboutBox::OnCommand(int)
{
    return false;
}
