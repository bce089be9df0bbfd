#pragma once

#include "comui/coord/Position.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class CtAngleField;
class CtDistanceField;
class CtValueField;

/// One window of a dialog that the position entry panel uses: a caption or
/// an edit. The panel reads and writes its text and gives it the focus; the
/// window itself stays the dialog's.
class tPanelControl
{
public:
    virtual ~tPanelControl() = default;
    [[nodiscard]] virtual QString GetText() const = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void SetFocus() = 0;
};

/// Reads, shows and checks one position in three edits of a dialog, with
/// the three captions beside them. It keeps a position and four value
/// fields (latitude, longitude, grid distance, height) that parse and write
/// the numbers, and shows the position in one of four coordinate forms:
///
///   0  latitude, longitude, height (WGS 84)         captions set A
///   1  three Earth-centred distances                captions set B
///   2  latitude, longitude, height of the system    captions set A
///   6  northing, easting, height of the grid         captions set C
///
/// With height kind 1 the third edit is the height of the form's latitude,
/// longitude and height triple, otherwise the position's second height (above
/// mean sea level). In form 6 the first two rows may be shown in exchanged
/// order: the two first captions and edits then change windows, so that the
/// first value shows in the dialog's second edit; the roles stay (edit 1
/// still holds the northing) and the layout and tab order of the dialog do
/// not change. Other forms neither read nor write the position.
///
/// User-interface thread.
class CPositionEntryPanel
{
public:
    /// Index of a control: captions and edits of rows 1 to 3.
    enum tControlIndex
    {
        kCaption1,
        kEdit1,
        kCaption2,
        kEdit2,
        kCaption3,
        kEdit3,
    };
    using tControls = std::array<std::unique_ptr<tPanelControl>, 6>;
    /// Shows an error box (the text) owned by the dialog of the edits.
    using tReporter = std::function<void(const QString& text)>;

    /// The first resource string of the default caption texts (three each
    /// for sets A, B and C) and of the fault messages.
    static constexpr int kDefaultCaptions = 7300;
    /// Height bounds of Validate, in metres.
    static constexpr double kLowestHeight = -1000.0;
    static constexpr double kHighestHeight = 12192.036771182902;

    /// Takes the controls over (not the windows behind them): a position
    /// without a system, latitude and longitude fields at 0, grid and height
    /// fields unset without a unit text, the default caption texts; form 0.
    explicit CPositionEntryPanel(tControls controls);
    virtual ~CPositionEntryPanel();

    CPositionEntryPanel(const CPositionEntryPanel&) = delete;
    CPositionEntryPanel& operator=(const CPositionEntryPanel&) = delete;

    void SetLatitudeField(std::unique_ptr<CtAngleField> field);
    void SetLongitudeField(std::unique_ptr<CtAngleField> field);
    void SetGridField(std::unique_ptr<CtDistanceField> field);
    void SetHeightField(std::unique_ptr<CtDistanceField> field);
    [[nodiscard]] CtAngleField& GetLatitudeField() const { return *m_latitudeField; }
    [[nodiscard]] CtAngleField& GetLongitudeField() const { return *m_longitudeField; }
    [[nodiscard]] CtDistanceField& GetHeightField() const { return *m_heightField; }

    /// Nothing when unchanged; otherwise what was typed goes into the
    /// position in the old form, and the same position shows in the new one.
    void SetCoordinateForm(int form);
    [[nodiscard]] int GetCoordinateForm() const { return m_form; }
    /// 1: the height of the latitude, longitude and height triple.
    void SetHeightKind(int kind) { m_heightKind = kind; }
    [[nodiscard]] int GetHeightKind() const { return m_heightKind; }

    /// Reads the edits into the position and answers a copy; a text that
    /// does not parse leaves the position as it was.
    [[nodiscard]] CtPosition GetPosition();
    /// The stored position, without reading the edits.
    [[nodiscard]] const CtPosition& GetStoredPosition() const { return m_position; }
    void SetPosition(const CtPosition& position);
    /// A WGS 84 latitude, longitude and height without a second height.
    void SetLatLongHeightPoint(double latitude, double longitude, double height);

    /// Parses the three edits; at the first that does not parse it becomes
    /// the faulty edit and the answer is false, with nothing stored. With
    /// `store`, three good texts go into the position, unless they are the
    /// texts FillEdits wrote for it (they would read back rounded to the
    /// digits shown) or their place does not convert (Validate reports it).
    bool ReadEdits(bool store);
    /// Writes the position into the edits in the current form.
    void FillEdits();
    /// The edits show the texts FillEdits would write (nothing was typed
    /// since, or the same texts again).
    [[nodiscard]] bool EditsShowStoredPosition() const;
    /// Empties the edits; the position becomes unset (its system stays).
    void Clear();

    /// Caption text i (0 to 8: sets A, B, C, three each); owners may set
    /// their own and then call UpdateCaptions.
    [[nodiscard]] const QString& GetCaptionText(int i) const { return m_captionTexts.at(i); }
    void SetCaptionText(int i, const QString& text) { m_captionTexts.at(i) = text; }
    void UpdateCaptions();
    void ArrangeAndLabel();
    [[nodiscard]] bool IsOrderSwapped() const { return m_orderSwapped; }
    void ToggleOrderSwap();

    /// The edits have been filled once (by the dialog exchange).
    [[nodiscard]] bool IsFilled() const { return m_filled; }
    void SetFilled(bool filled) { m_filled = filled; }

    /// Checks the entry; true when it is faulty. Codes: 1 latitude, 2
    /// longitude (form 2: unreadable or out of range; other forms:
    /// unreadable), 3 and 4 the first and second value of forms 0, 1 and 6
    /// (unreadable, or a place whose latitude or longitude is out of range),
    /// 5 the height. `swapped` is the display style's coordinate order;
    /// with `report` the fault is shown through the reporter and the focus
    /// goes to its edit.
    bool Validate(bool swapped, bool report);
    [[nodiscard]] int GetLastFault() const { return m_lastFault; }
    void SetReporter(tReporter reporter) { m_reporter = std::move(reporter); }

    void FocusFaultyEdit();
    /// Focus to edit 1, 2 or 3 (index 0 to 2); other indices do nothing.
    void FocusEdit(int index);
    [[nodiscard]] int GetFaultyEditIndex() const { return m_faultyEdit; }

    /// The control bound to a role now (after a swap, edit 1's role sits in
    /// the window that was edit 2's).
    [[nodiscard]] tPanelControl& GetControl(tControlIndex index) const
    {
        return *m_controls.at(index);
    }

private:
    [[nodiscard]] CtValueField* FieldOf(int edit) const;
    [[nodiscard]] std::array<QString, 3> FormatStoredPosition() const;
    [[nodiscard]] bool Parse(int edit);
    [[nodiscard]] double ValueOf(int edit) const;
    void Exchange();
    [[nodiscard]] static int CheckBounds(const CtPosition& position, bool system);
    void Report(int code, bool swapped);

    CtPosition m_position;
    int m_form = 0;
    int m_heightKind = 0;
    bool m_swapRequested = false;
    bool m_orderSwapped = false;
    bool m_filled = false;
    bool m_storeFailed = false;
    tControls m_controls;
    int m_faultyEdit = 0;
    std::unique_ptr<CtAngleField> m_latitudeField;
    std::unique_ptr<CtAngleField> m_longitudeField;
    std::unique_ptr<CtDistanceField> m_gridField;
    std::unique_ptr<CtDistanceField> m_heightField;
    std::array<QString, 9> m_captionTexts;
    int m_lastFault = 0;
    tReporter m_reporter;
};
