#pragma once

#include <QString>

/// Backups of the display files in the configuration folder: the symbol
/// bitmap, the feature style library and the layout files ("*.wdd").
///
/// At a clean close the program copies each file to its backup; at start the
/// backups bring back any display file that went missing (a crash while it
/// was being rewritten, say). File names are matched without regard to case,
/// as the suite spells them both ways ("Symbols.bmp", "symbols.bmp").
namespace DisplayFileBackups {

/// Start-up: "Symbols.bak" to "Symbols.bmp" and "Feature.bak" to
/// "Feature.bin" when the target is missing; every "X.wdd.bak" to "X.wdd"
/// when that is missing. Existing files are left alone. Answers how many
/// files were restored.
int Restore(const QString& folder);

/// Close: "Symbols.bmp" to "Symbols.bak", "Feature.bin" to "Feature.bak" and
/// every "X.wdd" to "X.wdd.bak", replacing older backups. Answers how many
/// files were copied.
int Write(const QString& folder);

}  // namespace DisplayFileBackups
