#pragma once

#include "comui/ui/KorvaneAboutBox.h"

/// The program's about box: the library's box with the program's
/// acknowledgement before the library's own. Six clicks on the picture
/// (command 3006) open the credits roll.
class CAboutBox : public CKorvaneAboutBox
{
public:
    static constexpr int kPictureCommand = 3006;

    explicit CAboutBox(QWidget* owner = nullptr);

    [[nodiscard]] int GetClickCount() const { return m_clicks; }

protected:
    bool OnCommand(int id) override;
    /// Runs the credits roll modally, without an owner.
    virtual void RunCredits();

private:
    int m_clicks = 0;
};
