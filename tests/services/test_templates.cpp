// The list of the shipped templates' versions built into the program: a copy in «Шаблоны»
// is brought up to date only when the list knows its version as an earlier one.

#include "services/APPTemplates.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A template changed without the list written again leaves the version shipped until then
// out of the list, and the copies of it in users' folders would never be replaced.
TEST(TemplateDigestsTest, TheListNamesTheCurrentVersionOfEveryShippedTemplate)
{
    const tv::TShippedTemplateDigests &digests = tv::ShippedTemplateDigests();
    const QStringList names = QDir(QStringLiteral(":/templates")).entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile in(QStringLiteral(":/templates/") + name);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray digest = QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256).toHex();
        EXPECT_EQ(digests.current.value(name).toStdString(), digest.toStdString())
            << "the template changed: run scripts/template-digests.sh and commit its list";
        EXPECT_FALSE(digests.earlier.value(name).contains(digest));
    }
    // Only the templates go into «Шаблоны», the list stays in the program.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(tv::InstallTemplates(QString(), dir.path()), names);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
}

// The font built into the program is under the Apache licence, which goes with every copy.
TEST(ProgramNoticesTest, TheEmbeddedFontsLicenceLiesBesideTheProgramWhole)
{
    const QString name = QStringLiteral("TarventoRidazu-THIRD-PARTY-NOTICES.txt");
    QFile beside(QStringLiteral(TV_PROGRAM_DIR "/") + name);
    QFile source(QStringLiteral(TV_RESOURCES_DIR "/") + name);
    ASSERT_TRUE(beside.open(QIODevice::ReadOnly)) << "no notices beside the program";
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray notices = beside.readAll();
    EXPECT_EQ(notices, source.readAll());
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/fonts/OpenSans-Regular.ttf")));
    for (const char *whole :
         {"Open Sans 1.11", "Digitized data copyright (c) 2010-2011, Google Corporation.", "Version 2.0, January 2004",
          "END OF TERMS AND CONDITIONS", "limitations under the License."})
        EXPECT_TRUE(notices.contains(whole)) << whole;
}

} // namespace
