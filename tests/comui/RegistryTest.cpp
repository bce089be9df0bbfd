/*
 * Checks typed access to a registry kept in a text file. A CtRegistry puts its base path and
 * current key path in front of the key it is given and passes the value to a RegistryStore, which
 * some tests also read or write directly. The tests cover path handling, round trips through the
 * file, defaults for unsuitable values, opening and listing subkeys, scopes that restore the key
 * path, and coordinate systems. Each store must outlive the registry objects that refer to it.
 */
#include "comui/app/Registry.h"
#include "comui/coord/CoordinateSystem.h"
#include "support/TestEnv.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace {

using plat::RegistryStore;
using plat::RegistryValue;

// The test that reopens its store calls this once and keeps the path, so that both stores use the
// same file.
QString StorePath()
{
    return velmor::test::MakeTempDir(QStringLiteral("ctreg")) + QStringLiteral("/registry.txt");
}

TEST(Registry, ValuesLieBelowTheFamilyKeyAndTheKeyPath)
{
    RegistryStore store(StorePath());
    CtRegistry registry(QStringLiteral("Wendelmoor"), QString(), store);
    // The base path is the family key, then the first argument, then the second if it is not
    // empty.
    EXPECT_EQ(registry.GetBasePath(), QStringLiteral("SOFTWARE\\Korvane\\Wendelmoor"));
    EXPECT_EQ(CtRegistry(u"Share"_qs, QString(), store).GetBasePath(),
              u"SOFTWARE\\Korvane\\Share"_qs);
    EXPECT_EQ(CtRegistry(u"Wendelmoor"_qs, u"Velmor"_qs, store).GetBasePath(),
              u"SOFTWARE\\Korvane\\Wendelmoor\\Velmor"_qs);

    ASSERT_TRUE(registry.SetInt(u"Common\\Units"_qs, u"Coordinate units"_qs, 3));
    // Reading through the store with the full path shows where the value really lies. The value
    // name is found in spite of its different case.
    EXPECT_EQ(
        store.GetValue(u"SOFTWARE\\Korvane\\Wendelmoor\\Common\\Units"_qs, u"coordinate UNITS"_qs)
            ->number,
        3u);

    registry.SetKeyPath(u"Common"_qs);
    ASSERT_TRUE(registry.SetString(u"Velmor Files"_qs, u"Data directory"_qs, u"/data"_qs));
    // With the key path at "Common", the key "Units" means "Common\Units", where the 3 was stored
    // before the key path was set. Clearing the key path below shows the same the other way round.
    EXPECT_EQ(registry.GetInt(u"Units"_qs, u"Coordinate units"_qs, 0), 3);
    registry.SetKeyPath(QString());
    EXPECT_EQ(registry.GetString(u"Common\\Velmor Files"_qs, u"Data directory"_qs), u"/data"_qs);

    // A full path of the root is cut to the part below the family key.
    registry.SetKeyPath(u"SOFTWARE\\Korvane\\Wendelmoor\\Common\\Backgrounds"_qs);
    EXPECT_EQ(registry.GetKeyPath(), u"Common\\Backgrounds"_qs);
    // Leading, doubled and trailing backslashes are dropped, so all spellings of a key end up as
    // one.
    registry.SetKeyPath(u"\\Common\\\\Units\\"_qs);
    EXPECT_EQ(registry.GetKeyPath(), u"Common\\Units"_qs);
}

TEST(Registry, TypedValuesRoundTripIndependentOfTheLocale)
{
    // In this locale a decimal comma is usual, so a number written with the default locale would
    // not read back properly. The C locale is set again at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString path = StorePath();
    {
        // This store is destroyed at the end of the block. The second one therefore has to take
        // its values from the file and not from memory.
        RegistryStore store(path);
        CtRegistry registry(u"Wendelmoor"_qs, QString(), store);
        ASSERT_TRUE(registry.SetInt(u"S"_qs, u"int"_qs, -42));
        ASSERT_TRUE(registry.SetInt(u"S"_qs, u"int min"_qs, std::numeric_limits<int>::min()));
        // The doubles are compared for exact equality later, so the file must keep their full
        // precision.
        ASSERT_TRUE(registry.SetDouble(u"S"_qs, u"hours"_qs, 0.0002777777777777778 * 3600));
        ASSERT_TRUE(registry.SetDouble(u"S"_qs, u"factor"_qs, 1.04));
        // The quotes and the backslash at the very end would break a text format that did not
        // escape them.
        ASSERT_TRUE(registry.SetString(u"S"_qs, u"text"_qs, u"Grüße, \"Welt\"\\"_qs));
        ASSERT_TRUE(registry.SetChar(u"S"_qs, u"char"_qs, u'ß'));
        // The length is given because the first byte is zero; without it the array would end there
        // and be empty.
        ASSERT_TRUE(registry.SetBinary(u"S"_qs, u"bar state"_qs, QByteArray("\0\1\2", 3)));
    }
    RegistryStore store(path);
    const CtRegistry registry(u"Wendelmoor"_qs, QString(), store);
    EXPECT_EQ(registry.GetInt(u"S"_qs, u"int"_qs, 0), -42);
    EXPECT_EQ(registry.GetInt(u"S"_qs, u"int min"_qs, 0), std::numeric_limits<int>::min());
    EXPECT_EQ(registry.GetDouble(u"S"_qs, u"hours"_qs, 0), 0.0002777777777777778 * 3600);
    EXPECT_EQ(registry.GetDouble(u"S"_qs, u"factor"_qs, 0), 1.04);
    EXPECT_EQ(registry.GetString(u"S"_qs, u"text"_qs), u"Grüße, \"Welt\"\\"_qs);
    EXPECT_EQ(registry.GetChar(u"S"_qs, u"char"_qs, u'x'), QChar(u'ß'));
    EXPECT_EQ(registry.GetBinary(u"S"_qs, u"bar state"_qs), QByteArray("\0\1\2", 3));
    QLocale::setDefault(QLocale::c());
}

// The default comes back when the value is absent or its type does not give
// the asked one; numbers written as text by hand are read.
TEST(Registry, GettersFallBackToTheDefault)
{
    RegistryStore store(StorePath());
    CtRegistry registry(u"Wendelmoor"_qs, QString(), store);
    // The values go straight into the store under the registry's own base path, which allows types
    // and texts that the typed setters would not produce.
    const QString key = registry.GetBasePath() + u"\\T"_qs;
    ASSERT_TRUE(store.SetValue(key, u"text 12"_qs, RegistryValue::String(u" 12 "_qs)));
    ASSERT_TRUE(store.SetValue(key, u"text 0,5"_qs, RegistryValue::String(u"0,5"_qs)));
    ASSERT_TRUE(store.SetValue(key, u"text 0.5"_qs, RegistryValue::String(u"0.5"_qs)));
    ASSERT_TRUE(store.SetValue(key, u"word"_qs, RegistryValue::String(u"abc"_qs)));
    ASSERT_TRUE(store.SetValue(key, u"empty"_qs, RegistryValue::String(QString())));
    ASSERT_TRUE(store.SetValue(key, u"dword"_qs, RegistryValue::Dword(65)));
    ASSERT_TRUE(store.SetValue(key, u"big qword"_qs, RegistryValue::Qword(1ull << 40)));
    ASSERT_TRUE(store.SetValue(key, u"double"_qs, RegistryValue::Double(2.5)));
    ASSERT_TRUE(store.SetValue(key, u"binary"_qs, RegistryValue::Binary("x")));

    struct Case
    {
        const char* name;
        int asInt;
        double asDouble;
        QString asString;
        QChar asChar;
    };
    // Each row gives what the four getters return for one value. GetInt and GetDouble accept
    // surrounding blanks, but GetChar takes the first character as it is, so " 12 " gives a blank.
    // Numbers are not turned into text, yet a dword of 65 gives the character 'A'. 1 << 40 is too
    // large for an int and falls back to -1, while a double holds it exactly. A stored empty
    // string is a value, so GetString returns it and not the default.
    const Case cases[] = {
        {"missing", -1, -1.0, u"def"_qs, u'?'},
        {"text 12", 12, 12.0, u" 12 "_qs, u' '},
        {"text 0,5", -1, -1.0, u"0,5"_qs, u'0'},
        {"text 0.5", -1, 0.5, u"0.5"_qs, u'0'},
        {"word", -1, -1.0, u"abc"_qs, u'a'},
        {"empty", -1, -1.0, QString(), u'?'},
        {"dword", 65, 65.0, u"def"_qs, u'A'},
        {"big qword", -1, 1099511627776.0, u"def"_qs, u'?'},
        {"double", -1, 2.5, u"def"_qs, u'?'},
        {"binary", -1, -1.0, u"def"_qs, u'?'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(registry.GetInt(u"T"_qs, name, -1), c.asInt);
        EXPECT_EQ(registry.GetDouble(u"T"_qs, name, -1.0), c.asDouble);
        EXPECT_EQ(registry.GetString(u"T"_qs, name, u"def"_qs), c.asString);
        EXPECT_EQ(registry.GetChar(u"T"_qs, name, u'?'), c.asChar);
    }
    EXPECT_EQ(registry.GetBinary(u"T"_qs, u"word"_qs, "d"), QByteArray("d"));
    // Key and value names are both found without regard to case.
    EXPECT_TRUE(registry.ValueExists(u"t"_qs, u"WORD"_qs));
    ASSERT_TRUE(registry.DeleteValue(u"T"_qs, u"word"_qs));
    EXPECT_FALSE(registry.ValueExists(u"T"_qs, u"word"_qs));
}

TEST(Registry, SubkeysOpenEnumerateAndClear)
{
    RegistryStore store(StorePath());
    CtRegistry registry(u"Wendelmoor"_qs, QString(), store);
    registry.SetKeyPath(u"Common"_qs);
    // With false the key must already exist; without the argument it is created.
    EXPECT_FALSE(registry.OpenKey(u"Projects"_qs, false));
    ASSERT_TRUE(registry.OpenKey(u"Projects"_qs));
    EXPECT_EQ(registry.GetKeyPath(), u"Common\\Projects"_qs);
    // An empty key name stands for the key that is open now.
    ASSERT_TRUE(registry.SetString(QString(), u"Current"_qs, u"Project0001"_qs));
    for (const char* name : {"Project0001", "Project0000", "Project0002"}) {
        // Opening goes one level below the current key, so each pass needs its CloseKey; otherwise
        // the projects would be nested in one another.
        ASSERT_TRUE(registry.OpenKey(QString::fromLatin1(name)));
        ASSERT_TRUE(registry.SetString(QString(), u"ProjectName"_qs, QString::fromLatin1(name)));
        registry.CloseKey();
    }
    EXPECT_EQ(registry.GetKeyPath(), u"Common\\Projects"_qs);
    QStringList names;
    QString name;
    for (int i = 0; registry.EnumKey(i, name); ++i) {
        names.append(name);
    }
    // The names come back sorted, although Project0001 was created first.
    EXPECT_EQ(names, QStringList({u"Project0000"_qs, u"Project0001"_qs, u"Project0002"_qs}));
    EXPECT_TRUE(registry.EnumValue(0, name));
    EXPECT_EQ(name, u"Current"_qs);
    EXPECT_FALSE(registry.EnumValue(1, name));
    EXPECT_FALSE(registry.EnumKey(-1, name));

    // An empty name is refused here, so the open key cannot be deleted by mistake.
    EXPECT_FALSE(registry.DeleteKey(QString()));
    ASSERT_TRUE(registry.DeleteKey(u"Project0001"_qs));
    // The indexes close up after a deletion: Project0002 moves from 2 to 1. A loop that deletes
    // while counting upwards would skip keys.
    EXPECT_TRUE(registry.EnumKey(1, name));
    EXPECT_EQ(name, u"Project0002"_qs);
    ASSERT_TRUE(registry.DeleteSubKeys());
    EXPECT_FALSE(registry.EnumKey(0, name));
    EXPECT_EQ(registry.GetString(QString(), u"Current"_qs), u"Project0001"_qs);  // values stay
    // DeleteSubKeys left the values of the key itself; this call removes them.
    ASSERT_TRUE(registry.ClearKey());
    EXPECT_FALSE(registry.EnumValue(0, name));

    registry.CloseKey();
    EXPECT_EQ(registry.GetKeyPath(), u"Common"_qs);
    registry.CloseKey();  // nothing open: stays
    EXPECT_EQ(registry.GetKeyPath(), u"Common"_qs);
    EXPECT_TRUE(registry.Flush());
}

TEST(Registry, AKeyScopeRestoresTheKeyPathAndTheOpenKeys)
{
    RegistryStore store(StorePath());
    CtRegistry registry(u"Wendelmoor"_qs, QString(), store);
    registry.SetKeyPath(u"Velmor"_qs);
    ASSERT_TRUE(registry.OpenKey(u"Main Program"_qs));
    ASSERT_TRUE(registry.OpenKey(u"Settings"_qs));
    {
        // The scope replaces the key path and does not append to it, so "Common" is not looked for
        // below "Velmor\Main Program\Settings".
        const CtRegistry::KeyScope common(registry, u"Common"_qs);
        EXPECT_EQ(registry.GetKeyPath(), u"Common"_qs);
        ASSERT_TRUE(registry.OpenKey(u"Projects"_qs));
        ASSERT_TRUE(registry.SetString(QString(), u"Current"_qs, u"P"_qs));
        {
            const CtRegistry::KeyScope nested(registry, u"Other"_qs);
            EXPECT_EQ(registry.GetKeyPath(), u"Other"_qs);
        }
        // The end of the inner scope brings back the key opened in the outer one, and not just the
        // outer scope's starting path.
        EXPECT_EQ(registry.GetKeyPath(), u"Common\\Projects"_qs);
        // The keys opened before the scope are not the scope's to close.
        registry.CloseKey();
        // The first CloseKey left "Projects"; this one finds nothing opened within the scope and
        // changes nothing.
        registry.CloseKey();
        EXPECT_EQ(registry.GetKeyPath(), u"Common"_qs);
    }
    EXPECT_EQ(registry.GetKeyPath(), u"Velmor\\Main Program\\Settings"_qs);
    // The two keys opened before the scope can still be closed one by one, so the scope restored
    // the list of open keys along with the path.
    registry.CloseKey();
    EXPECT_EQ(registry.GetKeyPath(), u"Velmor\\Main Program"_qs);
    registry.CloseKey();
    EXPECT_EQ(registry.GetKeyPath(), u"Velmor"_qs);
    // The value written inside the scope lies below "Common", and leaving the scope did not undo
    // it.
    EXPECT_EQ(
        store.GetValue(u"SOFTWARE\\Korvane\\Wendelmoor\\Common\\Projects"_qs, u"Current"_qs)->text,
        u"P"_qs);
}

TEST(Registry, CoordinateSystemsRoundTrip)
{
    RegistryStore store(StorePath());
    CtRegistry registry(u"Wendelmoor"_qs, QString(), store);
    const CtCoordinateSystem utm = CtCoordinateSystem::FromEpsg(32633);
    ASSERT_TRUE(utm.IsDefined());
    ASSERT_TRUE(registry.WriteCoordinateSystem(u"Common"_qs, u"Current Coordinate System"_qs, utm));
    // The same object is used for the reads that fail below, so it still holds a valid system then
    // and must be reset by the failed read.
    CtCoordinateSystem read;
    ASSERT_TRUE(registry.ReadCoordinateSystem(u"Common"_qs, u"Current Coordinate System"_qs, read));
    EXPECT_TRUE(read == utm);

    // A missing or damaged value gives no system.
    EXPECT_FALSE(registry.ReadCoordinateSystem(u"Common"_qs, u"Other"_qs, read));
    EXPECT_FALSE(read.IsDefined());
    ASSERT_TRUE(registry.SetString(u"Common"_qs, u"Bad"_qs, u"{not a system"_qs));
    EXPECT_FALSE(registry.ReadCoordinateSystem(u"Common"_qs, u"Bad"_qs, read));

    // Writing an undefined system removes the value.
    ASSERT_TRUE(registry.WriteCoordinateSystem(u"Common"_qs, u"Current Coordinate System"_qs,
                                               CtCoordinateSystem()));
    EXPECT_FALSE(registry.ValueExists(u"Common"_qs, u"Current Coordinate System"_qs));
}

}  // namespace
