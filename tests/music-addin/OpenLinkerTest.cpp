// ONKA's build with the suite's own linker, the archives read back through
// the archive plug-in.
#include "AudioFiles.h"
#include "OnkaFixture.h"
#include "SpiModule.h"
#include "Unit2.h"

namespace {

// Each member of the archive in link order, by name and bytes.
QList<std::pair<QByteArray, QByteArray>> membersOf(const QString &archive)
{
    const SpiModule ald("ald");
    const SpiModule::Listing listing = ald.archive(archive);
    EXPECT_EQ(listing.result, SPI_SUCCESS) << archive.toStdString();
    QList<std::pair<QByteArray, QByteArray>> members;
    for (size_t i = 0; i < listing.members.size(); ++i) {
        const SpiFileInfo &m = listing.members[i];
        EXPECT_EQ(QByteArray(m.path), QByteArray::number(qulonglong(i + 1)));
        const QByteArray bytes = ald.file(archive, m);
        EXPECT_EQ(m.filesize, uint32_t(bytes.size()));
        members.append({QByteArray(m.filename), bytes});
    }
    return members;
}

TEST_F(OnkaFixture, TheOpenLinkerBuildsBothArchivesFromTheCheckedFiles)
{
    const QByteArray title = testaudio::midiNotes(3), song = testaudio::midiNotes(5);
    const QByteArray door = testaudio::waveTone(0.1), voice = testaudio::waveTone(0.05, 11025, 2, 660);
    testaudio::write(music + "/BGM/Title.MID", title);
    testaudio::write(music + "/BGM/曲.mid", song);
    testaudio::write(music + "/SE/door.wav", door);
    testaudio::write(music + "/SE/Voice.WAV", voice);
    const QString game = testenv::freshFolder("ゲーム");
    start(VESK_BIN_DIR "/vesk-link", game + "/BGM_MA.ALD", game + "/SE_WA.ALD");
    form->DirectoryListBox1->setFolder(music + "/SE");
    click("Voice.WAV");
    form->DirectoryListBox1->setFolder(music + "/BGM");
    click("曲.mid");
    click("Title.MID");
    form->DirectoryListBox1->setFolder(music + "/SE");
    click("door.wav");

    form->BitBtn2->click();
    EXPECT_TRUE(seam->messages().empty());

    using Members = QList<std::pair<QByteArray, QByteArray>>;
    EXPECT_EQ(membersOf(game + "/BGM_MA.ALD"), Members({{cp932::encode("曲.mid"), song}, {"Title.MID", title}}));
    EXPECT_EQ(membersOf(game + "/SE_WA.ALD"), Members({{"Voice.WAV", voice}, {"door.wav", door}}));
}

} // namespace
