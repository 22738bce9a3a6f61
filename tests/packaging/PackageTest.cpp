// The Debian packages as scripts/package.sh makes them: their files, their
// fields, the debug symbols, the desktop's metadata, and the programs started
// from the package unpacked, with a home of their own.
#include "TagWord.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The child's result: its exit code, or -1 when it did not exit normally, and its combined output.
struct Finished
{
    int exitCode = -1;
    QString output; // standard output and error
};

// Waits without limit. Standard output comes first and standard error after it, not interleaved,
// and both are read as UTF-8.
Finished run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    child.waitForFinished(-1);
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1,
            QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError())};
}

// Every file under folder with its size and time, to see that nothing is
// written there.
QStringList snapshot(const QString &folder)
{
    // Walks the folder recursively, hidden and system entries included. Each entry is recorded by
    // path, size and modification time in ms, and the list is sorted so two snapshots compare
    // whatever the walk's order.
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        files << QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}

// A file that a running program writes: what it holds so far, empty before
// the program has made it.
QString textSoFar(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yet reads as empty, so polling may start before the program
    // creates it.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool isElf(const QString &path)
{
    QFile file(path);
    // Compares the first four bytes with the ELF magic. The literal is split so the hex escape
    // \x7f cannot take in the following E, which is itself a hex digit.
    return file.open(QIODevice::ReadOnly) && file.read(4) == "\x7f" "ELF";
}

// The package is found or built, and unpacked, once per suite. Every test reads the same .deb and
// the same unpacked tree through the static members.
class PackageTest : public testing::Test
{
protected:
    // The packages the test Package.Build made; made here when there are
    // none (the program run by itself).
    static void SetUpTestSuite()
    {
        // Looks for exactly one vesk_*_amd64.deb. When there is none, package.sh builds one into
        // the same folder, skipping its setup, lintian and reproducibility steps, and the folder
        // is listed again.
        const QString folder = QStringLiteral(VESK_PACKAGE_DIR);
        const QStringList pattern = {QStringLiteral("vesk_*_amd64.deb")};
        QStringList made = QDir(folder).entryList(pattern, QDir::Files);
        if (made.isEmpty()) {
            const Finished built = run(QStringLiteral(VESK_SOURCE_DIR "/scripts/package.sh"),
                                       {"--no-setup", "--no-lintian", "--no-reproducibility-check", "--output", folder});
            ASSERT_EQ(built.exitCode, 0) << built.output.toStdString();
            made = QDir(folder).entryList(pattern, QDir::Files);
        }
        // More than one package would make the choice ambiguous, so the names found are shown and
        // the suite stops.
        ASSERT_EQ(made.size(), 1) << made.join(u' ').toStdString();
        deb = folder + u'/' + made.first();
        // The debug package's name comes from the main one, so vesk_X_amd64.deb gives
        // vesk-dbgsym_X_amd64.deb.
        debugDeb = folder + u'/' + QString(made.first()).replace(QStringLiteral("vesk_"), QStringLiteral("vesk-dbgsym_"));
        root = testenv::freshFolder(QStringLiteral("unpacked"));
        // dpkg-deb -x only unpacks the files and runs no package scripts, so the tree is the
        // package's contents and nothing more.
        const Finished unpacked = run(QStringLiteral("dpkg-deb"), {"-x", deb, root});
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output.toStdString();
    }

    QString field(const QString &name) const
    {
        // dpkg-deb -f prints one control field; trimming drops the line end so the value compares
        // directly.
        return run(QStringLiteral("dpkg-deb"), {"-f", deb, name}).output.trimmed();
    }

    // A home of its own for a program started from the unpacked package.
    struct Home
    {
        // Each Home gets a new folder, so no program sees settings left by an earlier start.
        QString folder = testenv::freshFolder(QStringLiteral("home"));
        QString config = folder + QStringLiteral("/.config");
        QProcessEnvironment environment() const
        {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", folder);
            env.insert("XDG_CONFIG_HOME", config);
            env.insert("XDG_DATA_HOME", folder + QStringLiteral("/.local/share"));
            // HOME and the XDG folders point into the new home, and data is looked up in the
            // unpacked usr/share. Offscreen drawing and SDL's dummy audio let the programs start
            // with no display or sound device.
            env.insert("XDG_DATA_DIRS", root + QStringLiteral("/usr/share"));
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("SDL_AUDIODRIVER", "dummy");
            return env;
        }
    };

    // Set once in SetUpTestSuite and only read by the tests afterwards.
    inline static QString deb, debugDeb, root;
};

TEST_F(PackageTest, HoldsTheSuiteUnderItsProgramFolderAndTheDesktopsFilesInTheirPlaces)
{
    // Each line of dpkg-deb -c ends with the path as the sixth whitespace-separated field. A
    // link's line adds " -> target", which is cut off.
    const QString listing = run(QStringLiteral("dpkg-deb"), {"-c", deb}).output;
    QStringList paths;
    for (const QString &line : listing.split(u'\n', Qt::SkipEmptyParts)) {
        QString path = line.section(QRegularExpression(QStringLiteral("\\s+")), 5).section(QStringLiteral(" -> "), 0, 0);
        // Folders end in '/' and are skipped. mid(2) drops the leading "./".
        if (!path.endsWith(u'/'))
            paths << path.mid(2); // "./usr/..."
    }
    const QStringList expected = {
        "usr/bin/vesk", "usr/lib/vesk/VESK", "usr/lib/vesk/PIXA.exp", "usr/lib/vesk/ONKA.exp",
        "usr/lib/vesk/libCommand.so", "usr/lib/vesk/pixa-plugin-host", "usr/lib/vesk/vesk-link",
        "usr/lib/vesk/vesk-pmss", "usr/lib/vesk/vesk-compile", "usr/lib/vesk/vesk-run",
        "usr/lib/vesk/vesk-register-kit", "usr/lib/vesk/qtimage.spi", "usr/lib/vesk/zip.spi", "usr/lib/vesk/ald.spi",
        "usr/lib/vesk/engine-pictures.spi", "usr/lib/vesk/settings-per-user",
        "usr/share/applications/vesk.desktop", "usr/share/mime/packages/vesk.xml",
        "usr/share/icons/hicolor/16x16/apps/vesk.png", "usr/share/icons/hicolor/48x48/apps/vesk.png",
        "usr/share/icons/hicolor/256x256/apps/vesk.png", "usr/share/icons/hicolor/scalable/apps/vesk.svg",
        "usr/share/metainfo/vesk.metainfo.xml", "usr/share/doc/vesk/copyright",
        "usr/share/doc/vesk/changelog.gz", "usr/share/man/man1/vesk.1.gz"};
    for (const QString &path : expected)
        EXPECT_TRUE(paths.contains(path)) << path.toStdString();
    // Whatever the build delivers is installed, new tools included.
    for (const QFileInfo &built : QDir(QStringLiteral(VESK_BUILD_DIR "/bin")).entryInfoList(QDir::Files))
        if (isElf(built.filePath()))
            EXPECT_TRUE(paths.contains("usr/lib/vesk/" + built.fileName())) << built.fileName().toStdString();
    // Nothing outside the places Debian packages use.
    const QRegularExpression allowed(QStringLiteral(
        "^usr/(bin/vesk|lib/vesk/[^/]+|share/(applications|mime/packages|metainfo|doc/vesk|man/man1)/[^/]+"
        "|share/lintian/overrides/vesk"
        "|share/icons/hicolor/(\\d+x\\d+/apps/vesk\\.png|scalable/apps/vesk\\.svg))$"));
    // Every packaged path must match the allowed set: the launcher, flat files in usr/lib/vesk,
    // and the standard desktop, documentation and icon places.
    for (const QString &path : paths)
        EXPECT_TRUE(allowed.match(path).hasMatch()) << path.toStdString();
    // The launcher on PATH is a relative link into the program folder.
    EXPECT_TRUE(listing.contains(QStringLiteral("./usr/bin/vesk -> ../lib/vesk/VESK")));
    // The editor finds its command library beside it wherever it lies.
    EXPECT_TRUE(run(QStringLiteral("objdump"), {"-p", root + "/usr/lib/vesk/VESK"}).output.contains(
        QRegularExpression(QStringLiteral("R(UN)?PATH\\s+\\$ORIGIN\\n"))));
    // No maintainer scripts: nothing of the user's is touched on removal or purge.
    EXPECT_EQ(run(QStringLiteral("dpkg-deb"), {"--ctrl-tarfile", deb}).exitCode, 0);
    // The control archive may hold only control and md5sums; any maintainer script would appear as
    // another member.
    const Finished control = run(QStringLiteral("sh"), {"-c", "dpkg-deb --ctrl-tarfile '" + deb + "' | tar -t"});
    EXPECT_EQ(control.output.split(u'\n', Qt::SkipEmptyParts), QStringList({"./", "./control", "./md5sums"}));
}

TEST_F(PackageTest, DeclaresItsDependenciesByTheirDebianNames)
{
    EXPECT_EQ(field(QStringLiteral("Package")), "vesk");
    EXPECT_EQ(field(QStringLiteral("Architecture")), "amd64");
    // The file's name must begin with vesk_, the Version field's value, then _amd64.deb.
    EXPECT_TRUE(QFileInfo(deb).fileName().startsWith("vesk_" + field(QStringLiteral("Version")) + "_amd64.deb"));
    const QString depends = field(QStringLiteral("Depends"));
    // A '$' left in Depends would be a substitution variable that was never filled in.
    EXPECT_FALSE(depends.contains(u'$')) << depends.toStdString();
    for (const char *package : {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libqt6printsupport6",
                                "libqscintilla2-qt6-15", "libfluidsynth3", "libsdl2-2.0-0", "libsndfile1",
                                "libzip4", "libc6", "qt6-qpa-plugins", "qt6-translations-l10n",
                                "qt6-image-formats-plugins", "fonts-ipafont-gothic",
                                "timgm6mb-soundfont | fluid-soundfont-gm"})
        EXPECT_TRUE(depends.contains(QRegularExpression("(^|, )" + QRegularExpression::escape(package) + "( \\(|,|$)")))
            << package << " in " << depends.toStdString();
    EXPECT_TRUE(field(QStringLiteral("Recommends")).split(", ").contains("xsystem35"));
}

// The three programs started from the unpacked package, as from the menu
// (working folder: the home): they look for their settings file only in the
// user's settings folder, the editor registers the open kit there, and
// nothing is written into the program folder.
TEST_F(PackageTest, UnpackedTheProgramsKeepTheirFilesInTheUsersSettingsFolder)
{
    // Without strace there is no record of which files the programs open, so the test is skipped.
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    const QString programs = root + QStringLiteral("/usr/lib/vesk");
    const QStringList before = snapshot(programs);
    const struct { const char *program; QStringList arguments; } starts[] = {
        {"VESK", {}}, {"PIXA.exp", {QLatin1String(kTagWord)}}, {"ONKA.exp", {QLatin1String(kTagWord)}}};
    for (const auto &start : starts) {
        Home home;
        const QString trace = home.folder + QStringLiteral("/trace");
        QProcess child;
        child.setProcessEnvironment(home.environment());
        child.setWorkingDirectory(home.folder);
        // -f follows child processes, -qq keeps strace's own notes out, and trace=%file records
        // only calls that take a file name, written to the trace file in the home.
        child.start(strace, QStringList{"-f", "-qq", "-e", "trace=%file", "-o", trace, programs + u'/' + start.program}
                                + start.arguments);
        ASSERT_TRUE(child.waitForStarted(-1));
        // Up and reading its settings (the editor after registering the kit,
        // which names the PMS saver last), or ended.
        const bool isEditor = QLatin1String(start.program) == QLatin1String("VESK");
        const QString settings = home.config + QStringLiteral("/vesk/Vesk.ini");
        QElapsedTimer waited;
        waited.start();
        // Waits up to 60 s for three things together: a finished trace line quoting a path that
        // ends in vesk.ini (in any case), the home's .config/vesk folder, and, for the editor, a
        // settings file that already holds "Pmss=". If the program ends first, the loop stops too.
        while (waited.elapsed() < 60000 && child.state() == QProcess::Running) {
            if (textSoFar(trace).contains(QRegularExpression(QStringLiteral("vesk\\.ini\"[^\\n]*\\n"),
                                                             QRegularExpression::CaseInsensitiveOption))
                && QDir(home.folder).exists(QStringLiteral(".config/vesk"))
                && (!isEditor || textSoFar(settings).contains(QStringLiteral("Pmss="))))
                break;
            QThread::msleep(100);
        }
        QThread::msleep(500); // a little more of its start
        // A program that ended early has failed to start. Its own standard error is shown, since
        // strace writes its trace to the file instead.
        EXPECT_EQ(child.state(), QProcess::Running) << start.program << " ended: "
                                                    << child.readAllStandardError().toStdString();
        child.kill();
        child.waitForFinished(-1);
        const QString opened = textSoFar(trace);
        // Every quoted path ending in /vesk.ini, in any case, that the program touched must lie in
        // the home's .config/vesk. seen counts them in the loop's step, so a program that never
        // looked at all fails below.
        const QRegularExpression settingsPath(QStringLiteral("\"([^\"]*/vesk\\.ini)\""),
                                              QRegularExpression::CaseInsensitiveOption);
        int seen = 0;
        for (auto it = settingsPath.globalMatch(opened); it.hasNext(); ++seen) {
            const QString path = it.next().captured(1);
            EXPECT_TRUE(path.startsWith(home.config + QStringLiteral("/vesk/"))) << start.program << ": " << path.toStdString();
        }
        EXPECT_GT(seen, 0) << start.program << " never looked for its settings file";
        EXPECT_TRUE(QFileInfo(home.config + QStringLiteral("/vesk")).isDir()) << start.program;
        // Project paths and history are personal: the user's alone.
        EXPECT_EQ(testenv::modeOf(home.config + QStringLiteral("/vesk")), 0700u) << start.program;
        if (isEditor) {
            // Its first start registered the open kit installed beside it.
            const QString store = QString::fromUtf8(testenv::readFile(home.config + QStringLiteral("/vesk/registry.reg")));
            // The first start writes a registry store in the settings folder, holding the key
            // section checked here and a Linker value naming vesk-link beside the programs.
            EXPECT_TRUE(store.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\AliceSoft\\Sys36IDE]")));
            EXPECT_TRUE(store.contains(QStringLiteral("\"Linker\"=\"") + programs + QStringLiteral("/vesk-link\""))) << store.toStdString();
            EXPECT_TRUE(textSoFar(settings).contains(QStringLiteral("Pmss=") + programs + QStringLiteral("/vesk-pmss")));
            EXPECT_EQ(testenv::modeOf(settings), 0600u);
            EXPECT_EQ(testenv::modeOf(home.config + QStringLiteral("/vesk/registry.reg")), 0600u);
        }
    }
    // Same files, sizes and times as before the three starts, so nothing was written into the
    // program folder.
    EXPECT_EQ(snapshot(programs), before);
}

TEST_F(PackageTest, TheDesktopEntryAndTheMimeTypeAreValidAndMakeTheEditorOpenScenarios)
{
    const QString share = root + QStringLiteral("/usr/share");
    const Finished validated = run(QStringLiteral("desktop-file-validate"), {share + "/applications/vesk.desktop"});
    EXPECT_EQ(validated.exitCode, 0);
    // No output at all means the desktop entry passed validation without even a warning.
    EXPECT_EQ(validated.output, QString());
    const QString entry = QString::fromUtf8(testenv::readFile(share + "/applications/vesk.desktop"));
    // Each key is matched after a newline, so it must start a line; those that also end in a
    // newline must match the whole line.
    for (const char *line : {"\nName[ja]=", "\nComment[ja]=", "\nExec=vesk %F\n", "\nIcon=vesk\n",
                             "\nStartupNotify=true\n", "\nMimeType=text/x-system3x-scenario;\n"})
        EXPECT_TRUE(entry.contains(QString::fromUtf8(line))) << line;
    const QString mime = QString::fromUtf8(testenv::readFile(share + "/mime/packages/vesk.xml"));
    EXPECT_TRUE(mime.contains("<sub-class-of type=\"text/plain\"/>"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.adv\"/>"));
    EXPECT_TRUE(mime.contains("<comment>System 3.x scenario source</comment>"));
    EXPECT_TRUE(mime.contains(QStringLiteral("<comment xml:lang=\"ja\">Sysytem3xｼﾅﾘｵﾌｧｲﾙ</comment>")));

    // What the package's triggers do on a real system, here in the unpacked
    // tree: then the desktop asks the type of a scenario and its program.
    Home home;
    // These are the cache builds that the package's triggers run on install. Here they build the
    // caches inside the unpacked tree that XDG_DATA_DIRS points to.
    ASSERT_EQ(run(QStringLiteral("update-mime-database"), {share + "/mime"}).exitCode, 0);
    ASSERT_EQ(run(QStringLiteral("update-desktop-database"), {share + "/applications"}).exitCode, 0);
    const QString scenario = home.folder + QStringLiteral("/シナリオ.adv");
    testenv::writeFile(scenario, "; scenario\r\n");
    QProcessEnvironment gnome = home.environment();
    // Setting the desktop to GNOME makes xdg-mime answer through gio, which is why the test is
    // skipped when gio is absent.
    gnome.insert("XDG_CURRENT_DESKTOP", "GNOME");
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed, which xdg-mime asks on this desktop";
    // A scenario with a Japanese name and the .adv ending must be typed by the package's glob, and
    // the package's desktop entry must be that type's default program.
    EXPECT_EQ(run(QStringLiteral("xdg-mime"), {"query", "filetype", scenario}, gnome).output.trimmed(),
              "text/x-system3x-scenario");
    EXPECT_EQ(run(QStringLiteral("xdg-mime"), {"query", "default", "text/x-system3x-scenario"}, gnome).output.trimmed(),
              "vesk.desktop");
}

// Built with Debian's hardening flags: read-only relocations bound at start
// everywhere, the stack protector and fortified calls in the programs; and
// every program's debugging symbols in the -dbgsym package, found by build ID.
TEST_F(PackageTest, ItsProgramsAreHardenedAndTheirDebuggingSymbolsArePackagedApart)
{
    const Finished debugListing = run(QStringLiteral("dpkg-deb"), {"-c", debugDeb});
    ASSERT_EQ(debugListing.exitCode, 0) << debugDeb.toStdString();
    // The debug package depends on exactly this version of the main package.
    EXPECT_EQ(run(QStringLiteral("dpkg-deb"), {"-f", debugDeb, "Depends"}).output.trimmed(),
              "vesk (= " + field(QStringLiteral("Version")) + ")");
    int elves = 0;
    // Checks every ELF file in the program folder: a GNU_RELRO segment, and immediate binding
    // flagged either in FLAGS or in FLAGS_1.
    for (const QFileInfo &file : QDir(root + QStringLiteral("/usr/lib/vesk")).entryInfoList(QDir::Files)) {
        if (!isElf(file.filePath()))
            continue;
        ++elves;
        const std::string name = file.fileName().toStdString();
        const QString segments = run(QStringLiteral("readelf"), {"-lW", file.filePath()}).output;
        const QString dynamic = run(QStringLiteral("readelf"), {"-dW", file.filePath()}).output;
        EXPECT_TRUE(segments.contains(QStringLiteral("GNU_RELRO"))) << name;
        EXPECT_TRUE(dynamic.contains(QRegularExpression(QStringLiteral("\\(FLAGS\\)\\s+BIND_NOW|\\(FLAGS_1\\)\\s+Flags: NOW"))))
            << name;
        // No .debug_info section means the file was stripped.
        EXPECT_FALSE(run(QStringLiteral("readelf"), {"-SW", file.filePath()}).output.contains(QStringLiteral(".debug_info")))
            << name << " is not stripped";
        // The build ID's first two hex digits name the folder and the rest the file: an ID
        // "ab12cd" must appear as ./usr/lib/debug/.build-id/ab/12cd.debug.
        const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("Build ID: ([0-9a-f]{2})([0-9a-f]+)"))
                                               .match(run(QStringLiteral("readelf"), {"-nW", file.filePath()}).output);
        ASSERT_TRUE(id.hasMatch()) << name;
        EXPECT_TRUE(debugListing.output.contains(QStringLiteral("./usr/lib/debug/.build-id/%1/%2.debug\n")
                                                     .arg(id.captured(1), id.captured(2))))
            << name;
    }
    // A lower bound on the count keeps the loop from passing with no ELF files checked.
    EXPECT_GE(elves, 14);
    // In the editor's dynamic symbols, __stack_chk_fail shows the stack protector, and any
    // undefined __..._chk function shows fortified calls.
    const QString editorSymbols = run(QStringLiteral("nm"), {"-D", root + QStringLiteral("/usr/lib/vesk/VESK")}).output;
    EXPECT_TRUE(editorSymbols.contains(QStringLiteral("__stack_chk_fail")));
    EXPECT_TRUE(editorSymbols.contains(QRegularExpression(QStringLiteral("U __\\w+_chk\\b"))));
}

// What software centres read: valid AppStream metadata that names the
// package's own desktop entry, MIME type and version, and a scalable icon.
TEST_F(PackageTest, SoftwareCentresFindTheEditorItsTypeAndItsIcon)
{
    const QString share = root + QStringLiteral("/usr/share");
    const QString metainfo = share + QStringLiteral("/metainfo/vesk.metainfo.xml");
    // Validation runs pedantically and without network access, so it must pass offline.
    const Finished validated = run(QStringLiteral("appstreamcli"), {"validate", "--no-net", "--pedantic", metainfo});
    EXPECT_EQ(validated.exitCode, 0) << validated.output.toStdString();
    const QString component = QString::fromUtf8(testenv::readFile(metainfo));
    EXPECT_TRUE(component.contains(QStringLiteral("<launchable type=\"desktop-id\">vesk.desktop</launchable>")));
    EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("/applications/vesk.desktop")));
    const QString mime = QString::fromUtf8(testenv::readFile(share + "/mime/packages/vesk.xml"));
    // The type is taken from the MIME file, so the metadata must name the same type the package
    // declares.
    const QString type = QRegularExpression(QStringLiteral("<mime-type type=\"([^\"]+)\"")).match(mime).captured(1);
    EXPECT_TRUE(component.contains("<mediatype>" + type + "</mediatype>")) << type.toStdString();
    EXPECT_TRUE(component.contains("<release version=\"" + field(QStringLiteral("Version")) + "\""));
    // Both a Japanese and an untranslated summary and description must be present.
    for (const char *language : {"<summary xml:lang=\"ja\">", "<p xml:lang=\"ja\">", "<summary>", "<p>"})
        EXPECT_TRUE(component.contains(QLatin1String(language))) << language;

    const QString icon = QString::fromUtf8(testenv::readFile(share + "/icons/hicolor/scalable/apps/vesk.svg"));
    EXPECT_TRUE(icon.contains(QRegularExpression(QStringLiteral("<svg[^>]*viewBox=\"0 0 32 32\""))));
    EXPECT_TRUE(icon.contains(QStringLiteral("<path"))) << "the picture's sheet and nib";
}

// The launcher on PATH answers as a command-line program, with no display.
TEST_F(PackageTest, TheLauncherAnswersVersionAndHelpWithoutADisplay)
{
    // With DISPLAY removed and the xcb platform forced, a GUI start could not find a display, so
    // these answers must come without opening any window.
    QProcessEnvironment noDisplay = Home().environment();
    noDisplay.remove("DISPLAY");
    noDisplay.insert("QT_QPA_PLATFORM", "xcb");
    const QString launcher = root + QStringLiteral("/usr/bin/vesk");
    const Finished version = run(launcher, {"--version"}, noDisplay);
    EXPECT_EQ(version.exitCode, 0);
    // Output joins standard output and standard error, so this exact text also means nothing was
    // printed on either stream besides it.
    EXPECT_EQ(version.output, "VESK " + field(QStringLiteral("Version")) + "\n");
    const Finished help = run(launcher, {"--help"}, noDisplay);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.startsWith(QStringLiteral("使い方: vesk "))) << help.output.toStdString();
}

} // namespace
