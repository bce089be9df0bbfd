#pragma once

class CDataCapture;
class CFeatureManager;
class CFeatureSymbology;
class CSelectionManager;

/// The program's document as the Map view reaches it: the managers of the
/// open data file it shows and edits. The document implements it.
/// User-interface thread.
class tMapDocument
{
public:
    virtual ~tMapDocument() = default;

    [[nodiscard]] virtual CFeatureManager& GetFeatureManager() const = 0;
    [[nodiscard]] virtual CSelectionManager& GetSelectionManager() const = 0;
    [[nodiscard]] virtual CFeatureSymbology& GetSymbology() const = 0;
    [[nodiscard]] virtual CDataCapture& GetDataCapture() const = 0;

protected:
    tMapDocument() = default;
    tMapDocument(const tMapDocument&) = default;
    tMapDocument& operator=(const tMapDocument&) = default;
};
