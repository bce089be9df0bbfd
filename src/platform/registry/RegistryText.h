#pragma once

// The text form of a registry store's file, apart from the store's locking,
// reading and writing: the keys in memory, and their text both ways. Inside
// the registry library (and its fuzz target) only.

#include "platform/registry/RegistryStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace plat {

// A key of the store: its name as made, its values and subkeys, each map
// keyed by the case-folded name (which gives the stable enumeration order).
struct RegistryStore::Node
{
    struct NamedValue
    {
        QString name;
        RegistryValue value;
    };

    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Frees the keys below without recursion, however deep they go.
    ~Node();

    QString name;
    std::map<QString, NamedValue> values;
    std::map<QString, std::unique_ptr<Node>> keys;
};

namespace registry_text {

/// The name as keys and values are found by: case-folded.
[[nodiscard]] QString Fold(const QString& name);
/// The key at the path below the root; null when it is missing.
[[nodiscard]] RegistryStore::Node* Find(RegistryStore::Node& root, const QStringList& path);
/// The key at the path below the root, made (with the keys above it) when
/// missing.
RegistryStore::Node& Make(RegistryStore::Node& root, const QStringList& path);

/// The whole file of the tree: the header line, the keys and values depth
/// first, and the end line with their count.
[[nodiscard]] QByteArray Write(const RegistryStore::Node& root);
/// Parses the whole file into the empty root; false (with the line number
/// in `problem`) when any line is malformed or the end line is missing or
/// does not match.
[[nodiscard]] bool Parse(const QByteArray& data, RegistryStore::Node& root, QString& problem);

}  // namespace registry_text

}  // namespace plat
