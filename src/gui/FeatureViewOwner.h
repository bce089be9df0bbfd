#pragma once

class QObject;

/// The Edit Feature view as its embedded pages reach it: its window (which
/// takes their Cancel), the attributes changed, the current attribute shown
/// again, and its offset and feature-flags commands.
class tFeatureViewOwner
{
public:
    virtual ~tFeatureViewOwner() = default;

    [[nodiscard]] virtual QObject* GetOwnerWindow() = 0;
    virtual void MarkAttributesChanged() = 0;
    virtual void RefreshCurrentAttribute() = 0;
    virtual void OpenOffsetDialog() = 0;
    virtual void EditFeatureFlags() = 0;
};
