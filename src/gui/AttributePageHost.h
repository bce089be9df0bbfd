#pragma once

/// The attribute page that holds the value page: it opens the current
/// attribute's file and browses for a new one.
class tAttributePageHost
{
public:
    virtual ~tAttributePageHost() = default;

    virtual void OpenAttributeFile() = 0;
    /// True when the browse gave the attribute a new value.
    [[nodiscard]] virtual bool BrowseAttributeFile() = 0;
};
