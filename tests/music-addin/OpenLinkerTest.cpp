// ONKA's build with the suite's own linker, the archives read back through
// the archive plug-in.
#include "AudioFiles.h"
#include "OnkaFixture.h"
#include "SpiModule.h"
#include "HistoryFile.h"
#include "Unit2.h"

#include <QDateTime>

namespace {

// Each member of the archive in link order, by name and bytes.
QList<std::pair<QByteArray, QByteArray>> membersOf(const QString &archive)
{
    // Lists the archive through the plug-in named "ald", expecting the listing to succeed, and
    // returns each member's stored name with the bytes the plug-in extracts for it, in the order
    // the listing gives.
    const SpiModule ald("ald");
    const SpiModule::Listing listing = ald.archive(archive);
    EXPECT_EQ(listing.result, SPI_SUCCESS) << archive.toStdString();
    QList<std::pair<QByteArray, QByteArray>> members;
    // The path field holds the member's link number as text, so the member at index i must read i
    // + 1: "1", "2", and so on. An archive whose link numbers skip a value fails here, so this
    // helper suits only builds in which every checked file was linked.
    for (size_t i = 0; i < listing.members.size(); ++i) {
        const SpiFileInfo &m = listing.members[i];
        EXPECT_EQ(QByteArray(m.path), QByteArray::number(qulonglong(i + 1)));
        const QByteArray bytes = ald.file(archive, m);
        // The size the listing records must equal the length of the extracted bytes, so a member
        // cut short or padded fails even when its name is right.
        EXPECT_EQ(m.filesize, uint32_t(bytes.size()));
        members.append({QByteArray(m.filename), bytes});
    }
    return members;
}

// Checks interleave the two kinds across two folders: Voice.WAV, 曲.mid, Title.MID, door.wav. The
// expected archives keep each kind in the order its files were checked, not in folder or name
// order.
TEST_F(OnkaFixture, TheOpenLinkerBuildsBothArchivesFromTheCheckedFiles)
{
    const QByteArray title = testaudio::midiNotes(3), song = testaudio::midiNotes(5);
    const QByteArray door = testaudio::waveTone(0.1), voice = testaudio::waveTone(0.05, 11025, 2, 660);
    testaudio::write(music + "/BGM/Title.MID", title);
    testaudio::write(music + "/BGM/曲.mid", song);
    testaudio::write(music + "/SE/door.wav", door);
    testaudio::write(music + "/SE/Voice.WAV", voice);
    const QString game = testenv::freshFolder("ゲーム");
    // The linker is the suite's own vesk-link from the build, and both archive names lie in a
    // freshly made folder with a non-ASCII name.
    start(VESK_BIN_DIR "/vesk-link", game + "/BGM_MA.ALD", game + "/SE_WA.ALD");
    form->DirectoryListBox1->setFolder(music + "/SE");
    click("Voice.WAV");
    form->DirectoryListBox1->setFolder(music + "/BGM");
    click("曲.mid");
    click("Title.MID");
    form->DirectoryListBox1->setFolder(music + "/SE");
    click("door.wav");

    // BitBtn2 is the build button (captioned "ALD作成"). After a build in which nothing is left out,
    // the user gets exactly one message, an information message.
    form->BitBtn2->click();
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Information);

    using Members = QList<std::pair<QByteArray, QByteArray>>;
    // Member names are stored in the cp932 encoding, so the Japanese name is compared as its
    // encoded bytes. ASCII names compare as they stand, and each member's bytes must be the file's
    // own.
    EXPECT_EQ(membersOf(game + "/BGM_MA.ALD"), Members({{cp932::encode("曲.mid"), song}, {"Title.MID", title}}));
    EXPECT_EQ(membersOf(game + "/SE_WA.ALD"), Members({{"Voice.WAV", voice}, {"door.wav", door}}));
}

// The members of an archive by link number: name and time stamp.
QMap<int, std::pair<QString, qint64>> linksOf(const QString &archive)
{
    // Unlike membersOf, this keys members by link number and allows gaps. A file left out then
    // shows as a missing key instead of shifting the members after it, and names are decoded back
    // from cp932 for comparison.
    const SpiModule::Listing listing = SpiModule("ald").archive(archive);
    EXPECT_EQ(listing.result, SPI_SUCCESS) << archive.toStdString();
    QMap<int, std::pair<QString, qint64>> links;
    for (const SpiFileInfo &m : listing.members)
        links[QByteArray(m.path).toInt()] = {cp932::decode(m.filename), m.timestamp};
    return links;
}

// Link numbers are handed out per kind in check order, even to files that end up left out. Here
// the MIDI files take 1 to 5 and the wave files 1 to 3, so each left-out file leaves its own
// number unused.
TEST_F(OnkaFixture, FilesLeftOutKeepTheirLinkNumbersFreeAndMembersKeepTheirFilesTimes)
{
    const QDateTime made(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    const struct
    {
        const char *folder, *name;
        QString leftOut; // the closing message's line begins so; "" when linked
    } cases[] = {
        {"BGM", "Title.MID", ""},
        {"BGM", "gone.mid", "MIDI_ALD のリンク番号 2: ファイル \"" + music + "/BGM/gone.mid\""},
        {"OTHER", "title.mid", "MIDI_ALD のリンク番号 3: \"" + music + "/OTHER/title.mid\" は先の"},
        {"BGM", "emoji🎵.mid", "MIDI_ALD のリンク番号 4: \"" + music + "/BGM/emoji🎵.mid\": 名前に"},
        {"BGM", "Last.mid", ""},
        {"SE", "naïve.wav", "WAVE_ALD のリンク番号 1: \"" + music + "/SE/naïve.wav\": 名前に"},
        {"SE", "한글.wav", "WAVE_ALD のリンク番号 2: \"" + music + "/SE/한글.wav\": 名前に"},
        {"SE", "door.wav", ""},
    };
    // Each file gets wave or MIDI content by its ".wav" ending, then the same fixed modification
    // time, so every archive stamp can be compared to one known value.
    for (const auto &c : cases) {
        const QString path = music + '/' + c.folder + '/' + QString::fromUtf8(c.name);
        testaudio::write(path, QString::fromUtf8(c.name).endsWith(".wav") ? testaudio::waveTone(0.05) : testaudio::midiNotes(2));
        QFile file(path);
        // The file is opened read-write because setFileTime needs an open file. A failure to open
        // or to set the time stops the test before anything is linked.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(made, QFileDevice::FileModificationTime));
    }
    const QString game = testenv::freshFolder("ゲーム");
    start(VESK_BIN_DIR "/vesk-link", game + "/BGM_MA.ALD", game + "/SE_WA.ALD");
    // Checking in table order fixes the numbering: in MIDI, Title.MID 1, gone.mid 2, OTHER's
    // title.mid 3, the emoji name 4 and Last.mid 5; in WAVE, naïve.wav 1, 한글.wav 2 and door.wav 3.
    for (const auto &c : cases) {
        form->DirectoryListBox1->setFolder(music + '/' + c.folder);
        click(QString::fromUtf8(c.name));
    }
    // The selection list still holds gone.mid's path, but the build no longer finds the file.
    // OTHER's title.mid is left out for another reason: its name differs from the earlier
    // Title.MID only in letter case.
    QFile::remove(music + "/BGM/gone.mid"); // vanishes after it was chosen

    form->BitBtn2->click();
    ASSERT_EQ(seam->messages().size(), 1u);
    const QStringList told = seam->messages()[0].text.split('\n');
    EXPECT_EQ(seam->messages()[0].caption, "警告");
    int line = 1;
    for (const auto &c : cases)
        if (!c.leftOut.isEmpty() && line < told.size())
            EXPECT_TRUE(told[line++].startsWith(c.leftOut)) << told[line - 1].toStdString();
    EXPECT_EQ(told.size(), line);

    using Links = QMap<int, std::pair<QString, qint64>>;
    // Archive stamps are compared in whole seconds since the epoch, the unit the listing's
    // timestamp field is held in.
    const qint64 time = made.toSecsSinceEpoch();
    // Only the linked files appear, each under the number it was given at check time. MIDI keeps
    // only 1 and 5, WAVE only 3, and every stamp is the files' own modification time.
    EXPECT_EQ(linksOf(game + "/BGM_MA.ALD"), Links({{1, {"Title.MID", time}}, {5, {"Last.mid", time}}}));
    EXPECT_EQ(linksOf(game + "/SE_WA.ALD"), Links({{3, {"door.wav", time}}}));
}

TEST_F(OnkaFixture, AFailingLinkerIsToldInItsOwnWordsAndOnlyTheMadeArchiveIsRecorded)
{
    testaudio::write(music + "/a.mid", testaudio::midiNotes(2));
    testaudio::write(music + "/b.wav", testaudio::waveTone(0.05));
    const QString game = testenv::freshFolder("ゲーム");
    // Writing into a folder that does not exist makes the linker fail on the music archive, while
    // the wave archive can still be made.
    const QString nowhere = game + "/none/BGM_MA.ALD"; // a folder that is not there
    start(VESK_BIN_DIR "/vesk-link", nowhere, game + "/SE_WA.ALD");
    form->DirectoryListBox1->setFolder(music);
    click("a.mid");
    click("b.wav");

    form->BitBtn2->click();
    ASSERT_EQ(seam->messages().size(), 1u);
    // A failed linker run is reported as an error. The first line of the message is the program's
    // own and names the exit code and the archive not made; the second is the linker's output as
    // it printed it.
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Error);
    EXPECT_EQ(seam->messages()[0].text,
              "リンカがエラーで終了したため (終了コード 1)、ALDファイル \"" + nowhere + "\" は作成されていません。\n"
              "vesk-link: ファイル \"" + nowhere + "\" に書き込めません: ファイルまたはフォルダがありません");
    // history::read is dereferenced, so it yields the file's text here. Splitting on CRLF with
    // empty parts skipped keeps a trailing line end from adding an empty entry to the count.
    const QStringList history = history::read(appDir)->split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(history.size(), 2);
    // The wave archive, which was made, is recorded as a tab followed by its path.
    EXPECT_EQ(history[1], '\t' + game + "/SE_WA.ALD");
}

} // namespace
