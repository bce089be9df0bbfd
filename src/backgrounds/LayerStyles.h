#pragma once

#include "backgrounds/LayerKey.h"
#include "graphics/paint/Color.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

class CFeatureLibrary;

namespace plat {
class Archive;
}

/// How one background layer is drawn: shown or not, and what its kind
/// keeps. The base serves the kinds without a look of their own (whole
/// layers, images).
class tLayerStyle
{
public:
    tLayerStyle(const tLayerKey& key, bool isVisible);
    virtual ~tLayerStyle();
    tLayerStyle& operator=(const tLayerStyle&) = delete;

    [[nodiscard]] virtual std::unique_ptr<tLayerStyle> Clone() const;
    /// Takes the other entry's visible flag and look; the entry is in use
    /// afterwards.
    virtual void CopyFrom(const tLayerStyle& other);
    /// The key, the visible byte and the kind's fields.
    void Write(plat::Archive& archive) const;
    /// The visible byte and the kind's fields, after the key.
    void Read(plat::Archive& archive);

    [[nodiscard]] const tLayerKey& GetKey() const { return m_key; }
    [[nodiscard]] int GetLayerKind() const { return m_key.GetLayerKind(); }

    bool visible = true;
    /// Edited in the dialog.
    bool changed = false;
    /// Read from the file or taken over from an edited table: only such
    /// entries are saved.
    bool inUse = false;

protected:
    tLayerStyle(const tLayerStyle&) = default;
    virtual void WriteFields(plat::Archive& archive) const;
    virtual void ReadFields(plat::Archive& archive);

private:
    tLayerKey m_key;
};

/// Point layers: the symbol, 1-based.
class tPointLayerStyle : public tLayerStyle
{
public:
    using tLayerStyle::tLayerStyle;
    [[nodiscard]] std::unique_ptr<tLayerStyle> Clone() const override;
    void CopyFrom(const tLayerStyle& other) override;

    std::int32_t symbolNumber = 1;

protected:
    void WriteFields(plat::Archive& archive) const override;
    void ReadFields(plat::Archive& archive) override;
};

/// Line layers: width, colour, and whether lines (set) or markers (clear)
/// are drawn.
class tLineLayerStyle : public tLayerStyle
{
public:
    using tLayerStyle::tLayerStyle;
    [[nodiscard]] std::unique_ptr<tLayerStyle> Clone() const override;
    void CopyFrom(const tLayerStyle& other) override;

    std::uint8_t width = 1;
    tColor colour = tColor::FromPalette(0);
    bool lineFlag = true;

protected:
    void WriteFields(plat::Archive& archive) const override;
    void ReadFields(plat::Archive& archive) override;
};

/// Area layers: as lines, and a fill (0 none, 1 solid, 2 hatched) in the
/// fill colour. Every edit sets the fill colour with the line colour; only
/// a file can hold a fill colour of its own.
class tAreaLayerStyle : public tLineLayerStyle
{
public:
    static constexpr std::uint8_t kNoFill = 0;
    static constexpr std::uint8_t kSolidFill = 1;
    static constexpr std::uint8_t kHatchFill = 2;

    using tLineLayerStyle::tLineLayerStyle;
    [[nodiscard]] std::unique_ptr<tLayerStyle> Clone() const override;
    /// As a line entry, and the other's line colour becomes the fill colour.
    void CopyFrom(const tLayerStyle& other) override;

    std::uint8_t fillMode = kNoFill;
    tColor fillColour = tColor::FromPalette(0);

protected:
    void WriteFields(plat::Archive& archive) const override;
    void ReadFields(plat::Archive& archive) override;
};

/// A new entry of the key's layer kind; null for a kind above 4.
[[nodiscard]] std::unique_ptr<tLayerStyle> MakeLayerStyle(const tLayerKey& key, bool visible);

/// The styles of every background layer, one entry per key in key order,
/// and two switches for all backgrounds: the visibility mode and the
/// monochrome flag. Kept in "bglayer.bin" in the configuration folder:
/// version (16 bits, 258), mode byte, monochrome byte (from version 258 on),
/// then the entries in use in key order until the end of the file.
///
/// User-interface thread, but for IsMonochrome, which a drawing thread
/// reads as it begins to draw.
class CLayerStyleTable
{
public:
    static constexpr std::uint16_t kVersion = 258;
    static constexpr const char* kFileName = "bglayer.bin";
    /// Where a file that Load could not read whole is kept before Save
    /// overwrites it.
    static constexpr const char* kBadSuffix = ".bad";
    /// Visibility modes.
    static constexpr int kEachLayer = 0;
    static constexpr int kAllShown = 1;
    static constexpr int kAllHidden = 2;

    CLayerStyleTable();
    ~CLayerStyleTable();
    CLayerStyleTable(const CLayerStyleTable&) = delete;
    CLayerStyleTable& operator=(const CLayerStyleTable&) = delete;

    /// A deep copy (entries cloned, flags kept), sharing the feature library.
    [[nodiscard]] std::unique_ptr<CLayerStyleTable> Copy() const;

    /// The feature library whose named styles fill new entries; null for
    /// none.
    void SetFeatureLibrary(std::shared_ptr<const CFeatureLibrary> library);

    /// Reads the file into the table: a missing file changes nothing; a
    /// newer version is ignored whole; a damaged one keeps what was read
    /// before the damage (a layer kind above 4 ends the reading). True when
    /// the whole file was read (or there was none); otherwise the next Save
    /// keeps the file as "<path>.bad" first.
    bool Load(const QString& path);
    /// Reads the file's bytes as Load does.
    bool Read(const QByteArray& bytes);
    /// Writes the file whole or not at all (beside it, then renamed over
    /// it). False with `error` naming the file when it cannot be written.
    [[nodiscard]] bool Save(const QString& path, QString& error);
    /// The file's bytes.
    [[nodiscard]] QByteArray Write() const;
    /// The path of "bglayer.bin" in the configuration folder.
    [[nodiscard]] static QString GetPath();

    /// The entry of the key, made when missing (not in use) with the given
    /// visible flag or from the feature library's named style of the key's
    /// name. Null for a layer kind above 4.
    tLayerStyle* GetEntry(const tLayerKey& key, bool visible);
    [[nodiscard]] tLayerStyle* Find(const tLayerKey& key) const;
    /// False, dropping the entry, when its key is present.
    bool Insert(std::unique_ptr<tLayerStyle> entry);
    /// The index-th entry in key order; null past the end.
    [[nodiscard]] tLayerStyle* EntryAt(std::size_t index) const;
    [[nodiscard]] std::size_t GetCount() const { return m_entries.size(); }
    void Clear() { m_entries.clear(); }

    /// Takes the edited table's switches, and copies every changed edited
    /// entry into this table's entry of the same key.
    void ApplyFrom(const CLayerStyleTable& edited);

    [[nodiscard]] int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    [[nodiscard]] bool IsMonochrome() const { return m_monochrome.load(); }
    void SetMonochrome(bool on) { m_monochrome = on; }
    /// Whether a layer whose entry says `visible` is shown under the mode.
    [[nodiscard]] bool VisibilityFor(bool visible) const;

private:
    std::map<tLayerKey, std::unique_ptr<tLayerStyle>> m_entries;
    int m_mode = kAllShown;
    std::atomic<bool> m_monochrome = false;
    std::shared_ptr<const CFeatureLibrary> m_library;
    QString m_keepAside;  // the file Load could not read whole
};
