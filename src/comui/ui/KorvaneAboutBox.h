#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class QPlainTextEdit;

/// The suite's about box: the program's icon and name, its version, an
/// acknowledgement text and a picture. The controls are numbered from a first
/// id: icon +0, name +1, version +2, picture +6. A click on the picture is
/// the command of its id, handed to OnCommand.
class CKorvaneAboutBox : public plat::ui::Dialog
{
public:
    static constexpr int kPictureOffset = 6;

    /// `iconId` and `pictureId` name bitmaps of the program's own resources;
    /// with `stretchPicture` the picture fills its button, else it keeps its
    /// size. The acknowledgement starts as the library's own.
    CKorvaneAboutBox(int iconId,
                     int pictureId,
                     QWidget* owner,
                     bool stretchPicture,
                     int firstControlId);
    ~CKorvaneAboutBox() override;

    [[nodiscard]] QString GetAcknowledgement() const;
    void SetAcknowledgement(const QString& text);

    [[nodiscard]] int GetPictureId() const { return m_firstControlId + kPictureOffset; }

protected:
    /// A command of the box's controls; false leaves it to the box (which
    /// does nothing with it).
    virtual bool OnCommand(int id);

private:
    int m_firstControlId;
    QPlainTextEdit* m_acknowledgement = nullptr;  // owned by the dialog
};
