// CalvineRLib's window on Qt's offscreen platform: the library, composing, playing and saving a
// message, the reminder, and the device page through a pty against the simulated voice device.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include "platform/qt/qt_wave_player.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_voice_device.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/voicelib/voice_bytes.h"
#include "voicelib/bank_file.h"
#include "voicelib/ui/tform1.h"

namespace vessari {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

class ScriptedDialogs final : public voice::FileDialogs {
public:
    std::optional<fs::path> saveFile(QWidget*, const voice::SaveRequest& request) override {
        requests.push_back(request);
        if (answers.empty()) return std::nullopt;
        auto next = answers.front();
        answers.erase(answers.begin());
        return next;
    }
    std::vector<fs::path> answers;
    std::vector<voice::SaveRequest> requests;
};

class RecordingDesktop final : public Desktop {
public:
    bool startProgram(const std::string&, const std::vector<std::string>&) override { return false; }
    int openDocument(const std::string& path) override {
        opened.push_back(path);
        return 0;
    }
    std::vector<std::string> opened;
};

// A message file of `seconds` of a tone.
void writeMess(const fs::path& file, double seconds) {
    const auto audio = static_cast<std::uint32_t>(seconds * 16000 + 0.5);
    auto tone = test::ramp(audio);
    for (auto& b : tone) b ^= voice::kScrambleByte;
    test::writeBytes(file, test::concat(test::riffHeader("MESS", audio), tone));
}

void writeText(const fs::path& file, const std::string& text) {
    test::writeBytes(file, Bytes(text.begin(), text.end()));
}

class CalvineWindowTest : public ::testing::Test {
protected:
    CalvineWindowTest()
        : settings(QString::fromStdString((dir.path() / "calvine.ini").string()), QSettings::IniFormat) {
        settings.setValue("Data", kToday);
    }

    // A speaker whose phrases "one", "two", "three" last a second each, and "long" 11 s.
    void makeSpeaker(int n) {
        const auto folder = dir.path() / "VoiceLib" / ("Dic" + std::to_string(n));
        fs::create_directories(folder);
        for (const char* name : {"one", "two", "three"})
            writeMess(folder / (std::string(name) + ".mes"), 1.0);
        writeMess(folder / "long.mes", 11.0);
        writeText(folder / "strings.dat", "Numbers\n\tone#One\n\ttwo#Two\n\tthree#Three\n\tlong#Long\n");
        writeText(folder / "examples.dat", "one,two\nthree,one\n");
    }

    voice::TForm1& open(int base = 0) {
        voice::TForm1Services s;
        s.clock = &clock;
        s.messages = &messages;
        s.sound = &sound;
        s.dialogs = &dialogs;
        s.desktop = &desktop;
        s.settings = &settings;
        s.ports = [this](std::vector<SerialPortInfo>& list) {
            list.clear();
            list.push_back({voiceDevice.portPath(), "", "Vessari simulated voice device (pts)", false, ""});
        };
        s.programDir = dir.path();
        s.languageBase = base;
        s.nowDays = [this] { return today; };
        form = std::make_unique<voice::TForm1>(s);
        return *form;
    }

    template <class W>
    W* find(const char* name) {
        auto* w = form->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Picks a phrase of the tree as a person does: select it, press Enter.
    void pickPhrase(const QString& text) {
        auto* tree = find<QTreeWidget>("TreeView1");
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        tree->setCurrentItem(items[0]);
        QTest::keyClick(tree, Qt::Key_Return);
    }

    // A file from the explorer dropped on a row of a list, as the drag ends there.
    void dropFile(QTreeWidget* list, int row, const fs::path& file) {
        form->show();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        const QPointF at = list->visualItemRect(list->topLevelItem(row)).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
    }

    void choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    static constexpr double kToday = 46000.0;
    test::TempDir dir;
    VirtualClock clock;
    test::ScriptedMessages messages;
    QtWavePlayer sound{clock, QtWavePlayer::Output::Silent};
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    QSettings settings;
    double today = kToday;
    sim::SimulatedVoiceDevice voiceDevice{clock};
    std::unique_ptr<voice::TForm1> form;
};

TEST_F(CalvineWindowTest, OneSpeakerHidesTheChoice) {
    makeSpeaker(2);
    open(500);
    auto* speaker = find<QComboBox>("ComboBox1");
    EXPECT_EQ(speaker->count(), 1);
    EXPECT_EQ(speaker->itemText(0), "Dictor2");
    EXPECT_TRUE(speaker->isHidden());
    EXPECT_EQ(form->windowTitle(), "CalvineRLib, v. 1.05");
    EXPECT_EQ(find<QTreeWidget>("TreeView1")->topLevelItem(0)->child(1)->text(0), "Two");

    makeSpeaker(5);
    open(0);
    EXPECT_FALSE(find<QComboBox>("ComboBox1")->isHidden());
    EXPECT_EQ(find<QComboBox>("ComboBox1")->itemText(1), "Диктор5");
}

TEST_F(CalvineWindowTest, ComposesAMessageWithPausesAndShowsItsLength) {
    makeSpeaker(1);
    open();
    pickPhrase("One");
    pickPhrase("Two");
    pickPhrase("Three");
    auto* pause = find<QComboBox>("ComboBox2");
    EXPECT_EQ(pause->itemText(4), "Пауза 0.4 сек.");
    pause->setCurrentIndex(4);
    auto* frame = find<QGroupBox>("GroupBox1");
    EXPECT_EQ(frame->title(), " Сообщение 3.8 сек. ");
    EXPECT_NE(frame->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(form->hintStep(), 2);
    for (int i = 0; i < 3; ++i) pickPhrase("Long");
    EXPECT_EQ(frame->title(), " Сообщение 38.0 сек. ");
    EXPECT_EQ(frame->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Delete takes the selected rows away.
    auto* message = find<QTreeWidget>("ListView1");
    message->clearSelection();
    message->topLevelItem(3)->setSelected(true);
    QTest::keyClick(message, Qt::Key_Delete);
    EXPECT_EQ(message->topLevelItemCount(), 5);
    QTest::mouseClick(find<QPushButton>("DeleteButton"), Qt::LeftButton);
    EXPECT_EQ(message->topLevelItemCount(), 0);
}

TEST_F(CalvineWindowTest, SavesTheMessageAsAMessageFile) {
    makeSpeaker(1);
    open();
    pickPhrase("One");
    pickPhrase("Two");
    find<QComboBox>("ComboBox2")->setCurrentIndex(2);
    dialogs.answers = {dir.path() / "saved"};
    QTest::mouseClick(find<QPushButton>("SaveButton"), Qt::LeftButton);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].filterIndex, 1);
    const auto saved = test::readBytes(dir.path() / "saved.mes");
    ASSERT_EQ(saved.size(), 44u + 15900u + 3200u + 15900u);
    EXPECT_EQ(test::get32(saved, 4), saved.size());
    EXPECT_EQ(form->hintStep(), 3);
}

TEST_F(CalvineWindowTest, PlayingEndsByThePlayButtonOrByItself) {
    makeSpeaker(1);
    open();
    pickPhrase("One");
    pickPhrase("Two");
    auto* play = find<QPushButton>("PlayButton");
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(form->playback().playing());
    EXPECT_EQ(play->toolTip(), "Остановить воспроизведение");
    EXPECT_EQ(find<QPushButton>("ComputerPlayButton")->toolTip(), "Остановить воспроизведение");
    EXPECT_FALSE(find<QPushButton>("OKBtn")->isEnabled());
    // the first row sounds, then the second
    form->Timer1Timer();
    EXPECT_EQ(find<QTreeWidget>("ListView1")->currentItem()->text(0), "One");
    clock.advance(1000);
    form->Timer1Timer();
    EXPECT_EQ(find<QTreeWidget>("ListView1")->currentItem()->text(0), "Two");
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_FALSE(form->playback().playing());
    EXPECT_EQ(play->toolTip(), "Прослушать");

    QTest::mouseClick(play, Qt::LeftButton);
    clock.advance(1900);
    form->Timer1Timer();
    EXPECT_TRUE(form->playback().playing());
    clock.advance(100);
    form->Timer1Timer();
    EXPECT_FALSE(form->playback().playing());
    EXPECT_TRUE(find<QPushButton>("OKBtn")->isEnabled());
    EXPECT_EQ(find<QPushButton>("ComputerPlayButton")->toolTip(), "Прослушать");
}

TEST_F(CalvineWindowTest, AnExampleReplacesTheMessage) {
    makeSpeaker(1);
    open();
    pickPhrase("Long");
    QTest::mouseClick(find<QPushButton>("ExamplesButton"), Qt::LeftButton);
    EXPECT_TRUE(form->examples().isVisible());
    auto* list = find<QListWidget>("ListBox1");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Three One ");
    list->setCurrentRow(1);
    QTest::mouseClick(find<QPushButton>("OKBtn"), Qt::LeftButton);
    auto* message = find<QTreeWidget>("ListView1");
    ASSERT_EQ(message->topLevelItemCount(), 2);
    EXPECT_EQ(message->topLevelItem(0)->text(0), "Three");
    EXPECT_EQ(find<QGroupBox>("GroupBox1")->title(), " Сообщение 2.0 сек. ");
}

TEST_F(CalvineWindowTest, TheReminderComesAtFirstStartAndThenAfterTwentyDays) {
    settings.remove("Data");
    settings.setValue("UpdateAddress", "example.org");
    open();
    EXPECT_EQ(
        messages.texts(),
        std::vector<std::string>{"Проверить наличие новых версий программы\n\rможно на сайте example.org"});
    EXPECT_DOUBLE_EQ(settings.value("Data").toDouble(), kToday);
    messages.clear();
    today = kToday + 20;
    open();
    EXPECT_TRUE(messages.texts().empty());
    today = kToday + 20.5;
    open(500);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Show new version\n\rexample.org"});
}

TEST_F(CalvineWindowTest, ADeviceOnThePortShowsItsKindAndMessages) {
    voiceDevice.device().withState([](sim::VoiceDeviceState& s) {
        s.kind = sim::VoiceKind::Tovn;
        s.setEntry(0, 1024, 1024 + 160000 - 1024, 10);
        s.setEntry(1, 161024, 161024, 0);
        s.setEntry(2, 161024, 200000, 40);
    });
    open();
    choose(find<QComboBox>("ComboBox3"), 0);
    EXPECT_EQ(find<QGroupBox>("DeviceFrame")->title(), "TOVN V1.05");
    EXPECT_FALSE(find<QComboBox>("ComboBox4")->isHidden());
    EXPECT_EQ(find<QComboBox>("ComboBox4")->currentIndex(), 0);
    auto* device = find<QTreeWidget>("ListView3");
    EXPECT_EQ(device->topLevelItem(0)->text(1), "10 сек.");
    EXPECT_EQ(device->topLevelItem(2)->text(1), "0 сек.");
    EXPECT_EQ(device->topLevelItem(3)->text(1), "10/22 сек.");
    EXPECT_TRUE(find<QLabel>("NotConnectedLabel")->isHidden());

    voiceDevice.device().injectFault(sim::Fault::Silence);
    choose(find<QComboBox>("ComboBox3"), 0);
    EXPECT_EQ(find<QGroupBox>("DeviceFrame")->title(), "Устройство не подключено");
    EXPECT_FALSE(find<QLabel>("NotConnectedLabel")->isHidden());
}

TEST_F(CalvineWindowTest, FilesDroppedOnTheComputerListAreWrittenWithTheWriteButton) {
    open();
    const auto a = dir.path() / "a.wav", b = dir.path() / "b.mes", c = dir.path() / "c.wav";
    test::writeBytes(a, test::concat(test::riffHeader("WAVE", 16000), test::ramp(16000, 1)));
    writeMess(b, 1.25);
    test::writeBytes(c, test::concat(test::riffHeader("WAVE", 30 * 16000), test::ramp(30 * 16000, 2)));
    auto& page = form->devicePage();
    auto* computer = find<QTreeWidget>("ListView2");
    dropFile(computer, 0, a);
    dropFile(computer, 1, b);
    EXPECT_EQ(computer->topLevelItem(0)->text(0), "a.wav");
    EXPECT_EQ(computer->topLevelItem(1)->text(1), "2 сек.");
    EXPECT_EQ(computer->topLevelItem(3)->text(1), "3/29 сек.");
    page.dropFileOnComputer(c, 2);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Общая длина не может превышать 32 секунды"});
    EXPECT_EQ(computer->topLevelItem(2)->text(0), "Сообщение3");

    choose(find<QComboBox>("ComboBox3"), 0);
    messages.answer(MsgAnswer::Yes);
    QTest::mouseClick(find<QPushButton>("WriteAllButton"), Qt::LeftButton);
    EXPECT_EQ(messages.texts().back(), "Записать сообщения в устройство?");
    auto* device = find<QTreeWidget>("ListView3");
    EXPECT_EQ(device->topLevelItem(0)->text(1), "1 сек.");
    EXPECT_EQ(device->topLevelItem(1)->text(1), "2 сек.");
    EXPECT_EQ(device->topLevelItem(3)->text(1), "3/29 сек.");
    EXPECT_EQ(find<QGroupBox>("DeviceFrame")->title(), "Calvine-R");
    EXPECT_EQ(form->hintStep(), 13);

    // "<<<" takes the device's messages; the bank of them is saved from the device.
    QTest::mouseClick(find<QPushButton>("CopyDeviceButton"), Qt::LeftButton);
    EXPECT_EQ(computer->topLevelItem(1)->text(0), "* Сообщение2");
    dialogs.answers = {dir.path() / "both"};
    QTest::mouseClick(find<QPushButton>("BankSaveButton"), Qt::LeftButton);
    const auto bank = test::readBytes(dir.path() / "both.bnk");
    ASSERT_EQ(bank.size(), 788u + 16128u + 32000u);
    EXPECT_EQ(computer->topLevelItem(1)->text(0), "Сообщение2");
    EXPECT_EQ(computer->topLevelItem(1)->text(3), QString::fromStdString((dir.path() / "both.bnk").string()));
}

TEST_F(CalvineWindowTest, TheExplorerPlaysAsksAndDeletes) {
    makeSpeaker(1);
    open();
    auto& explorer = form->explorer();
    EXPECT_EQ(find<QLabel>("StatusBar1")->text(), QString::fromStdString((dir.path() / "VoiceLib").string()));
    QTest::keyClick(explorer.view(), Qt::Key_Backspace);
    EXPECT_EQ(explorer.folder(), dir.path());
    const auto folder = dir.path() / "VoiceLib" / "Dic1";
    explorer.open(folder);
    EXPECT_EQ(explorer.folder(), folder);

    // a bank plays its places one after another
    const voice::BankEntry places[] = {{"a.mes", test::ramp(16128, 1)}, {"b.mes", test::ramp(32000, 2)}};
    test::writeBytes(folder / "two.bnk", voice::makeBankFile(places));
    explorer.open(folder / "two.bnk");
    EXPECT_TRUE(form->playback().playing());
    clock.advance(1008);
    form->Timer1Timer();
    EXPECT_TRUE(form->playback().playing());
    clock.advance(2000);
    form->Timer1Timer();
    EXPECT_FALSE(form->playback().playing());

    messages.answer(MsgAnswer::No);
    explorer.deleteFile(folder / "one.mes");
    messages.answer(MsgAnswer::Yes);
    explorer.deleteFile(folder / "one.mes");
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, "Вы действительно хотите удалить\n\rфайл \"one.mes\" ?");
    EXPECT_EQ(messages.shown()[0].caption, "Удаление файла");
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(fs::exists(folder / "one.mes"));
}

TEST_F(CalvineWindowTest, ADeviceMessageIsSavedAsAFileAndRemoved) {
    open();
    const auto a = dir.path() / "a.wav";
    test::writeBytes(a, test::concat(test::riffHeader("WAVE", 16000), test::ramp(16000, 1)));
    choose(find<QComboBox>("ComboBox3"), 0);
    messages.answer(MsgAnswer::Yes);
    auto* device = find<QTreeWidget>("ListView3");
    dropFile(device, 1, a);
    ASSERT_EQ(device->topLevelItem(0)->text(1), "1 сек.");

    dialogs.answers = {dir.path() / "back.wav"};
    form->explorer().onDeviceRowDropped(0);
    auto audio = test::ramp(16000, 1);
    audio.resize(16128, 0x80);
    for (auto& b : audio) b ^= voice::kScrambleByte;
    EXPECT_EQ(test::readBytes(dir.path() / "back.mes"), test::concat(test::riffHeader("MESS", 16128), audio));
    EXPECT_EQ(dialogs.requests.back().filterIndex, 0);

    device->setCurrentItem(device->topLevelItem(3));
    messages.answer(MsgAnswer::Yes);
    QTest::mouseClick(find<QPushButton>("DeviceDeleteButton"), Qt::LeftButton);
    EXPECT_EQ(messages.texts().back(), "Очистить память устройства");
    EXPECT_EQ(device->topLevelItem(0)->text(1), "0 сек.");
    EXPECT_EQ(device->topLevelItem(3)->text(1), "0/32 сек.");
}

TEST_F(CalvineWindowTest, RemovingOnTheComputerList) {
    open();
    auto& page = form->devicePage();
    const auto a = dir.path() / "a.wav";
    test::writeBytes(a, test::concat(test::riffHeader("WAVE", 32000), test::ramp(32000, 1)));
    page.dropFileOnComputer(a, 0);
    page.dropFileOnComputer(a, 2);
    auto* computer = find<QTreeWidget>("ListView2");
    computer->setCurrentItem(computer->topLevelItem(0));
    QTest::mouseClick(find<QPushButton>("ComputerDeleteButton"), Qt::LeftButton);
    EXPECT_EQ(computer->topLevelItem(0)->text(0), "Сообщение1");
    EXPECT_EQ(computer->topLevelItem(0)->text(1), "");
    EXPECT_EQ(computer->topLevelItem(3)->text(1), "2 сек.");
    computer->setCurrentItem(computer->topLevelItem(3));
    QTest::mouseClick(find<QPushButton>("ComputerDeleteButton"), Qt::LeftButton);
    EXPECT_EQ(computer->topLevelItem(2)->text(0), "Сообщение3");
    EXPECT_EQ(computer->topLevelItem(3)->text(0), "Всего/Свободно");
}

}  // namespace
}  // namespace vessari
