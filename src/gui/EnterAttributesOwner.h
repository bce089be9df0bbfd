#pragma once

class QObject;

/// The Enter Attributes view as the value page reaches it: its window (which
/// takes the page's Cancel), the values modified, and shown again when they
/// were.
class tEnterAttributesOwner
{
public:
    virtual ~tEnterAttributesOwner() = default;

    [[nodiscard]] virtual QObject* GetOwnerWindow() = 0;
    virtual void SetModified() = 0;
    virtual void RefreshIfModified() = 0;
};
