#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CtRegistry;

/// Where a window was and how it was shown: the normal rectangle (screen
/// coordinates for the main frame and the dialogs, MDI-area coordinates for
/// child frames), the show state and whether the window was open.
struct tWindowPlacement
{
    static constexpr std::int32_t kNormal = 0;
    static constexpr std::int32_t kMaximised = 1;
    static constexpr std::int32_t kMinimised = 2;

    std::int32_t left = 100;
    std::int32_t top = 100;
    std::int32_t width = 200;
    std::int32_t height = 200;
    std::int32_t showState = kNormal;
    std::uint8_t wasOpen = 0;

    bool operator==(const tWindowPlacement&) const = default;

    /// The placement text: left, top, width, height, show state and the
    /// was-open flag as decimal numbers separated by single blanks
    /// ("100 100 200 200 0 0").
    [[nodiscard]] QString ToText() const;
    /// Reads a placement text: exactly six integers in the forms of the C
    /// "%i" conversion (decimal, 0x hexadecimal, 0 octal, signed) separated
    /// by blanks; a width or height of 0 or less, a number out of range,
    /// anything more or less gives nothing. A show state other than 1 or 2
    /// reads as 0, a non-zero flag as 1.
    [[nodiscard]] static std::optional<tWindowPlacement> FromText(const QString& text);
};

/// One window kind as the window layout stores it: its number (the kinds
/// run from 1 up, one after the other), the registry value name of its
/// placement, and whether it is kept as one modeless dialog (New and Edit
/// Waypoint, Add and Edit Vector), which gets back its position, never a
/// size. The program's table of window kinds gives them.
struct tLayoutKind
{
    int kind = 0;
    QString name;
    bool dialog = false;
};

/// The window layout that the window manager keeps between runs: the
/// placements of the main frame (kind 0) and of the window kinds, the order
/// in which the reopened kinds were stacked and the active kind. It lives in
/// the registry section "Velmor\Main Program\MDI windows".
/// User-interface thread.
class tWindowLayout
{
public:
    static constexpr int kTimeLineKind = 2;
    /// Only the kinds 1 to 6 are reopened at start-up.
    static constexpr int kLastReopenedKind = 6;
    /// The active kind when no child frame is active: no kind has it, nor
    /// the main frame; it is never stored.
    static constexpr int kNoKind = -1;

    /// Over the kinds of the program's table; a kind out of its turn (not
    /// the next number) and every kind after it are left out.
    explicit tWindowLayout(const std::vector<tLayoutKind>& kinds);

    /// Whether the number names a window kind (not the main frame).
    [[nodiscard]] bool IsKind(int kind) const;
    /// The greatest kind number: the kinds are 1 to it.
    [[nodiscard]] int GetLastKind() const { return static_cast<int>(m_kinds.size()); }
    /// The registry value name of a kind ("Map", "Time Line", ...); empty
    /// for a number that names none.
    [[nodiscard]] QString GetKindName(int kind) const;
    /// Whether the kind is kept as one modeless dialog.
    [[nodiscard]] bool IsDialogKind(int kind) const;

    [[nodiscard]] const tWindowPlacement& GetPlacement(int kind) const;
    void SetPlacement(int kind, const tWindowPlacement& placement);
    void SetWasOpen(int kind, bool wasOpen);

    /// The kinds to reopen, in order.
    [[nodiscard]] const std::vector<int>& GetSequence() const { return m_sequence; }
    [[nodiscard]] int GetActiveKind() const { return m_activeKind; }

    /// Records the open windows when the main frame closes: `stacking` holds
    /// the kinds of the child frames from the active one down the stacking
    /// order (0 for a frame of no kind). Every was-open flag is cleared; the
    /// kinds 1 to 6 among them become the sequence, in that order, with their
    /// flags set; the active kind is the first frame's kind when it is a
    /// kind, else 0.
    void RecordOpenWindows(const std::vector<int>& stacking);

    /// Reads the layout. `currentMain` is the main frame's placement now,
    /// kept when none is stored; `timeLineHeight` is the height the Time Line
    /// frame needs, which replaces a stored one (0: no Time Line that needs
    /// a height, the stored one stays). Missing or bad values give
    /// the defaults.
    void Load(const CtRegistry& registry,
              const tWindowPlacement& currentMain,
              std::int32_t timeLineHeight);
    /// Writes the layout; false when the store could not be written.
    [[nodiscard]] bool Save(CtRegistry& registry) const;

    /// The kind that "next window" (forward) or "previous window" activates
    /// after `from` (a kind, or kNoKind when none is active): the first kind
    /// in cycle order that `isShown` answers true for; nothing after a full
    /// cycle.
    [[nodiscard]] std::optional<int> NextShownKind(int from,
                                                   bool forward,
                                                   const std::function<bool(int)>& isShown) const;

private:
    std::vector<tLayoutKind> m_kinds;            // kind n at n - 1
    std::vector<tWindowPlacement> m_placements;  // the main frame at 0, kind n at n
    std::vector<int> m_sequence;
    int m_activeKind = 0;
};
