// CalvineRLib's window on Qt's offscreen platform: the library, composing, playing and saving a
// message, the reminder, and the device page through a pty against the simulated voice device.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include "core/ui/qt_message_service.h"

#include "platform/qt/qt_wave_player.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_voice_device.h"
#include "tests/sim/answer_fates.h"
#include "tests/support/hang_guard.h"
#include "tests/support/person_input.h"
#include "tests/support/picture_on_failure.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/serial_reasons.h"
#include "tests/support/temp_dir.h"
#include "tests/voicelib/voice_bytes.h"
#include "voicelib/bank_file.h"
#include "voicelib/ui/tform1.h"

namespace vessari {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::cutAfter;
using test::Fates;
using test::inTime;
using test::kLost;
using test::lateBy;

// Exercises the CalvineRLib window (TForm1) end to end on Qt: the fixture builds it from services
// it owns, namely a virtual clock, scripted or real message boxes, a silent or recording wave
// player, scripted save dialogs, a recording desktop, an INI QSettings in a temporary folder, and
// a port list whose first entry is the simulated voice device's pty. Tests act as a person would,
// clicking, choosing, dropping files and pressing keys on widgets found by object name, then check
// captions, files written and the frames the device received. Playback moves on only when the
// clock is advanced and Timer1Timer is called by hand. The late-device tests script each answer's
// fate and watch the device's request count from a zero-interval timer, so they can act while a
// transfer is waiting. Each open() replaces the window with a new one over the same services and
// settings.
class ScriptedDialogs final : public voice::FileDialogs {
public:
    std::optional<fs::path> saveFile(QWidget*, const voice::SaveRequest& request) override {
        // Every request is kept, so tests can check the filter index asked for and whether the
        // dialog was reached at all.
        requests.push_back(request);
        // Answers are handed out first in, first out; with none queued the dialog returns no path.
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
    // Starting a program always reports failure; documents asked to be opened are only recorded.
    bool startProgram(const std::string&, const std::vector<std::string>&) override { return false; }
    int openDocument(const std::string& path) override {
        opened.push_back(path);
        return 0;
    }
    std::vector<std::string> opened;
};

// Keeps every image it is asked to play; each has ended by the next check.
class RecordingPlayer final : public WavePlayer {
public:
    bool playWave(std::span<const std::uint8_t> wave) override {
        // The bytes are copied because the span only views the caller's buffer for the length of
        // the call.
        played.emplace_back(wave.begin(), wave.end());
        return true;
    }
    void stop() override {}
    bool isPlaying() override { return false; }
    std::vector<Bytes> played;
};

// A message file of `seconds` of a tone.
void writeMess(const fs::path& file, double seconds) {
    // The +0.5 rounds to the nearest byte, so 1.25 s gives exactly 20000 bytes and 11.0 s gives
    // 176000.
    const auto audio = static_cast<std::uint32_t>(seconds * 16000 + 0.5);
    auto tone = test::ramp(audio);
    // The tone is stored scrambled with kScrambleByte, as a message file produced from a .wav is.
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
        // Today's day count under "Data" makes each window start with the reminder just given, so
        // it does not appear in tests that are not about it.
        settings.setValue("Data", kToday);
    }

    // A speaker whose phrases "one", "two", "three" last a second each, and "long" 11 s.
    void makeSpeaker(int n) {
        // Phrases go under the programDir a test has set, or else under the temporary folder,
        // which is where open() tells the window to look.
        const auto folder =
            (programDir.empty() ? dir.path() : programDir) / "VoiceLib" / ("Dic" + std::to_string(n));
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
        // With realBoxes the window shows real modal boxes that only a key press can close (see
        // pressReturnInTheBox); otherwise the scripted service answers from its queue.
        s.messages = realBoxes ? static_cast<MessageService*>(&boxes) : &messages;
        s.sound = player ? player : static_cast<WavePlayer*>(&sound);
        s.dialogs = &dialogs;
        s.desktop = &desktop;
        s.settings = &settings;
        // The simulated device is always first, so index 0 of ComboBox3 is its port and index 1 is
        // the first of extraPorts.
        s.ports = [this](std::vector<SerialPortInfo>& list) {
            list.clear();
            list.push_back({voiceDevice.portPath(), "", "Vessari simulated voice device (pts)", false, ""});
            list.insert(list.end(), extraPorts.begin(), extraPorts.end());
        };
        s.programDir = programDir.empty() ? dir.path() : programDir;
        s.languageBase = base;
        // The lambda reads today each time it is called, so a test can change today and then open
        // a new window.
        s.nowDays = [this] { return today; };
        // Assigning the new window destroys the one an earlier open() made.
        form = std::make_unique<voice::TForm1>(s);
        return *form;
    }

    template <class W>
    W* find(const char* name) {
        auto* w = form->findChild<W*>(name);
        // A missing widget is reported by its object name, and null is returned.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Picks a phrase of the tree as a person does: select it, press Enter.
    void pickPhrase(const QString& text) {
        auto* tree = find<QTreeWidget>("TreeView1");
        // MatchRecursive also finds phrases under headings; the text must match exactly one item.
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        form->show();
        test::clickItem(tree, items[0]);
        QTest::keyClick(tree, Qt::Key_Return);
    }

    // A file from the explorer dropped on a row of a list, as the drag ends there.
    void dropFile(QTreeWidget* list, int row, const fs::path& file) {
        form->show();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        // The drop lands at the centre of the row, which is how the list learns which row it was
        // dropped on.
        const QPointF at = list->visualItemRect(list->topLevelItem(row)).center();
        // The enter event goes first, as in a real drag, so the view treats the drop that follows
        // as the end of a drag over it.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
    }

    // A person acts on the shown window, on the page that holds the control.
    void choose(QComboBox* box, int index) {
        form->show();
        // The control's tab page is shown first, so the control is visible and can take the input.
        test::showPageOf(box);
        test::choose(box, index);
    }

    void clickRow(QAbstractItemView* list, int row) {
        form->show();
        test::showPageOf(list);
        test::clickRow(list, row);
    }

    // The row's caption, duration text and source, as the list shows them.
    static std::vector<QString> rowTexts(QTreeWidget* list, int row) {
        const auto* item = list->topLevelItem(row);
        return {item->text(0), item->text(1), item->text(3)};
    }

    // Clicks the page's Cancel button the first time a transfer lets the event loop run with it shown.
    void cancelSoon() {
        // Parenting the timer to the form ends it with the window; an interval of 0 fires every
        // time the event loop runs, including the loops a transfer runs while it waits.
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            auto* cancel = find<QPushButton>("CancelButton");
            // The button is visible only while a transfer runs, so earlier ticks do nothing and
            // the click comes at the first chance inside the transfer.
            if (!cancel->isVisible()) return;
            timer->stop();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        timer->start(0);
    }

    // Presses Return in the message box as soon as it is shown.
    void pressReturnInTheBox() {
        // The zero-length single shot runs from the modal box's own event loop once the box is up;
        // the ASSERT only leaves the lambda, but it still marks the test as failed.
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Return);
        });
    }

    void setDirectory(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
        // Entries fill slots from 0 in order, each given as start, end and a third value passed as
        // one byte.
        voiceDevice.device().withState([&](sim::VoiceDeviceState& s) {
            int slot = 0;
            for (const auto& e : entries) s.setEntry(slot++, e[0], e[1], static_cast<std::uint8_t>(e[2]));
        });
    }

    static constexpr double kToday = 46000.0;
    test::TempDir dir;
    VirtualClock clock;
    test::ScriptedMessages messages;
    QtMessageService boxes;
    bool realBoxes = false;
    fs::path programDir;
    // Silent output, timed by the virtual clock, so playback ends only when the clock is advanced.
    QtWavePlayer sound{clock, QtWavePlayer::Output::Silent};
    RecordingPlayer recorder;
    WavePlayer* player = nullptr;  // in place of `sound`, as `&recorder`
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    QSettings settings;
    double today = kToday;
    sim::SimulatedVoiceDevice voiceDevice{clock};
    std::vector<SerialPortInfo> extraPorts;  // listed after the voice device
    std::unique_ptr<voice::TForm1> form;
};

TEST_F(CalvineWindowTest, OneSpeakerHidesTheChoice) {
    makeSpeaker(2);
    open(500);
    auto* speaker = find<QComboBox>("ComboBox1");
    EXPECT_EQ(speaker->count(), 1);
    // With base 500 the speaker is named "Dictor" plus the folder's number.
    EXPECT_EQ(speaker->itemText(0), "Dictor2");
    EXPECT_TRUE(speaker->isHidden());
    EXPECT_EQ(form->windowTitle(), "CalvineRLib, v. 1.05");
    EXPECT_EQ(find<QTreeWidget>("TreeView1")->topLevelItem(0)->child(1)->text(0), "Two");

    // The second speaker goes into the same library, so the next window finds two speakers and
    // shows the choice.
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
    // Item 4 is a pause of 0.4 s: three one-second phrases with two pauses give 3 + 2 × 0.4 = 3.8
    // s, which leaves the title in its usual colour.
    choose(pause, 4);
    auto* frame = find<QGroupBox>("GroupBox1");
    EXPECT_EQ(frame->title(), " Сообщение 3.8 сек. ");
    EXPECT_NE(frame->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(form->hintStep(), 2);
    // Three 11-second phrases more make six rows with five pauses: 36 + 5 × 0.4 = 38.0 s, and the
    // title turns red.
    for (int i = 0; i < 3; ++i) pickPhrase("Long");
    EXPECT_EQ(frame->title(), " Сообщение 38.0 сек. ");
    EXPECT_EQ(frame->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Delete takes the selected rows away.
    auto* message = find<QTreeWidget>("ListView1");
    // Only row 3 is selected, so Delete leaves 5 of the 6 rows, while the Delete button empties
    // the list whatever is selected.
    clickRow(message, 3);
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
    choose(find<QComboBox>("ComboBox2"), 2);
    // The name is given without an extension and the file is written as saved.mes.
    dialogs.answers = {dir.path() / "saved"};
    QTest::mouseClick(find<QPushButton>("SaveButton"), Qt::LeftButton);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].filterIndex, 1);
    const auto saved = test::readBytes(dir.path() / "saved.mes");
    // A 44-byte header, then each one-second phrase as 15900 bytes and, between them, 3200 bytes
    // of pause, which is 0.2 s at 16000 bytes a second for item 2.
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
    // The examples' OK button is disabled while a message plays.
    EXPECT_FALSE(find<QPushButton>("OKBtn")->isEnabled());
    // the first row sounds, then the second
    form->Timer1Timer();
    EXPECT_EQ(find<QTreeWidget>("ListView1")->currentItem()->text(0), "One");
    clock.advance(1000);
    form->Timer1Timer();
    EXPECT_EQ(find<QTreeWidget>("ListView1")->currentItem()->text(0), "Two");
    // A second click on the play button stops playing and restores its tooltip.
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_FALSE(form->playback().playing());
    EXPECT_EQ(play->toolTip(), "Прослушать");

    QTest::mouseClick(play, Qt::LeftButton);
    // Two one-second rows with no pause end at 2000 ms: at 1900 playback still runs, at 2000 it
    // stops by itself and the buttons come back.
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
    // The second line of examples.dat, "three,one", shows as the phrases' texts each followed by a
    // space.
    EXPECT_EQ(list->item(1)->text(), "Three One ");
    clickRow(list, 1);
    // Choosing an example replaces the composed "Long" row rather than adding to it, so the
    // message is now 2.0 s.
    QTest::mouseClick(find<QPushButton>("OKBtn"), Qt::LeftButton);
    auto* message = find<QTreeWidget>("ListView1");
    ASSERT_EQ(message->topLevelItemCount(), 2);
    EXPECT_EQ(message->topLevelItem(0)->text(0), "Three");
    EXPECT_EQ(find<QGroupBox>("GroupBox1")->title(), " Сообщение 2.0 сек. ");
}

TEST_F(CalvineWindowTest, TheReminderComesAtFirstStartAndThenAfterTwentyDays) {
    // With no "Data" stored the window counts as started for the first time; the address is put
    // into the reminder's text.
    settings.remove("Data");
    settings.setValue("UpdateAddress", "example.org");
    open();
    EXPECT_EQ(
        messages.texts(),
        std::vector<std::string>{"Проверить наличие новых версий программы\n\rможно на сайте example.org"});
    // Showing the reminder stores today's day count, from which the next twenty days are counted.
    EXPECT_DOUBLE_EQ(settings.value("Data").toDouble(), kToday);
    messages.clear();
    // Exactly 20 days later no reminder comes; at 20.5 days it comes again, in English for base
    // 500.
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
        // Three slots are filled with set starts, ends and third values; what the rows show of
        // them is checked below.
        s.setEntry(0, 1024, 1024 + 160000 - 1024, 10);
        s.setEntry(1, 161024, 161024, 0);
        s.setEntry(2, 161024, 200000, 40);
    });
    open();
    // Choosing the port probes the device, which fills the frame title, the list and the kind box.
    choose(find<QComboBox>("ComboBox3"), 0);
    EXPECT_EQ(find<QGroupBox>("DeviceFrame")->title(), "TOVN V1.05");
    EXPECT_FALSE(find<QComboBox>("ComboBox4")->isHidden());
    EXPECT_EQ(find<QComboBox>("ComboBox4")->currentIndex(), 0);
    auto* device = find<QTreeWidget>("ListView3");
    EXPECT_EQ(device->topLevelItem(0)->text(1), "10 сек.");
    EXPECT_EQ(device->topLevelItem(2)->text(1), "0 сек.");
    // The last row shows used and free seconds together, here 10 of 32.
    EXPECT_EQ(device->topLevelItem(3)->text(1), "10/22 сек.");
    EXPECT_TRUE(find<QLabel>("NotConnectedLabel")->isHidden());

    // A silent device makes the next probe show "not connected" in the title and the label.
    voiceDevice.device().injectFault(sim::Fault::Silence);
    choose(find<QComboBox>("ComboBox3"), 0);
    EXPECT_EQ(find<QGroupBox>("DeviceFrame")->title(), "Устройство не подключено");
    EXPECT_FALSE(find<QLabel>("NotConnectedLabel")->isHidden());
}

TEST_F(CalvineWindowTest, FilesDroppedOnTheComputerListAreWrittenWithTheWriteButton) {
    open();
    const auto a = dir.path() / "a.wav", b = dir.path() / "b.mes", c = dir.path() / "c.wav";
    // A 1 s .wav, a 1.25 s .mes and a 30 s .wav; the last would make the total pass 32 seconds.
    test::writeBytes(a, test::concat(test::riffHeader("WAVE", 16000), test::ramp(16000, 1)));
    writeMess(b, 1.25);
    test::writeBytes(c, test::concat(test::riffHeader("WAVE", 30 * 16000), test::ramp(30 * 16000, 2)));
    auto& page = form->devicePage();
    auto* computer = find<QTreeWidget>("ListView2");
    dropFile(computer, 0, a);
    dropFile(computer, 1, b);
    EXPECT_EQ(computer->topLevelItem(0)->text(0), "a.wav");
    // The 1.25 s message shows as "2 сек.", and the last row adds up 1 + 2 = 3 used and 29 free of
    // 32 s.
    EXPECT_EQ(computer->topLevelItem(1)->text(1), "2 сек.");
    EXPECT_EQ(computer->topLevelItem(3)->text(1), "3/29 сек.");
    // Adding the 30 s file would make 33 s in all, so it is refused with a message and row 2 keeps
    // its default caption.
    page.dropFileOnComputer(c, 2);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Общая длина не может превышать 32 секунды"});
    EXPECT_EQ(computer->topLevelItem(2)->text(0), "Сообщение3");

    choose(find<QComboBox>("ComboBox3"), 0);
    messages.answer(MsgAnswer::Yes);
    // Writing all rows asks first; the scripted Yes lets the write go on, and the list is then
    // read back from the device.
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
    // The bank holds a 788-byte header and each device message as the device holds it, here 16128
    // and 32000 bytes.
    ASSERT_EQ(bank.size(), 788u + 16128u + 32000u);
    // After the save the rows lose their "* " and name the bank file as their source.
    EXPECT_EQ(computer->topLevelItem(1)->text(0), "Сообщение2");
    EXPECT_EQ(computer->topLevelItem(1)->text(3), QString::fromStdString((dir.path() / "both.bnk").string()));
}

TEST_F(CalvineWindowTest, TheExplorerPlaysAsksAndDeletes) {
    makeSpeaker(1);
    open();
    auto& explorer = form->explorer();
    EXPECT_EQ(find<QLabel>("StatusBar1")->text(), QString::fromStdString((dir.path() / "VoiceLib").string()));
    // Backspace takes the explorer up one folder, from VoiceLib to the program folder.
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
    // The first place is 16128 bytes, 1008 ms at 16000 bytes a second, so at 1008 ms the second
    // place is playing; its 2000 ms end playback at 3008 ms.
    clock.advance(1008);
    form->Timer1Timer();
    EXPECT_TRUE(form->playback().playing());
    clock.advance(2000);
    form->Timer1Timer();
    EXPECT_FALSE(form->playback().playing());

    // The first question is answered No and leaves the file; the second, answered Yes, deletes it.
    messages.answer(MsgAnswer::No);
    explorer.deleteFile(folder / "one.mes");
    messages.answer(MsgAnswer::Yes);
    explorer.deleteFile(folder / "one.mes");
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, "Вы действительно хотите удалить\n\rфайл \"one.mes\" ?");
    EXPECT_EQ(messages.shown()[0].caption, "Удаление файла");
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
    // A question that deletes something defaults to No.
    EXPECT_EQ(messages.shown()[0].defaultAnswer, MsgAnswer::No);
    EXPECT_FALSE(fs::exists(folder / "one.mes"));
}

TEST_F(CalvineWindowTest, ADeviceMessageIsSavedAsAFileAndRemoved) {
    open();
    const auto a = dir.path() / "a.wav";
    test::writeBytes(a, test::concat(test::riffHeader("WAVE", 16000), test::ramp(16000, 1)));
    choose(find<QComboBox>("ComboBox3"), 0);
    messages.answer(MsgAnswer::Yes);
    auto* device = find<QTreeWidget>("ListView3");
    // The file dropped on row 1 shows up in row 0 once the list is read from the device.
    dropFile(device, 1, a);
    ASSERT_EQ(device->topLevelItem(0)->text(1), "1 сек.");

    dialogs.answers = {dir.path() / "back.wav"};
    // The answer "back.wav" is written as back.mes: the 16000 bytes come back padded to 16128 with
    // 0x80 and scrambled, under a MESS header.
    form->explorer().onDeviceRowDropped(0);
    auto audio = test::ramp(16000, 1);
    audio.resize(16128, 0x80);
    for (auto& b : audio) b ^= voice::kScrambleByte;
    EXPECT_EQ(test::readBytes(dir.path() / "back.mes"), test::concat(test::riffHeader("MESS", 16128), audio));
    EXPECT_EQ(dialogs.requests.back().filterIndex, 0);

    // Row 3 is the total row, and deleting on it asks once to clear the whole memory, after which
    // every slot shows 0 s.
    clickRow(device, 3);
    messages.answer(MsgAnswer::Yes);
    QTest::mouseClick(find<QPushButton>("DeviceDeleteButton"), Qt::LeftButton);
    EXPECT_EQ(messages.texts().back(), "Очистить память устройства");
    EXPECT_EQ(device->topLevelItem(0)->text(1), "0 сек.");
    EXPECT_EQ(device->topLevelItem(3)->text(1), "0/32 сек.");
}

// The save dialog asks only about the name as typed; when the extension is put right, a file of the new name
// is replaced only on Yes, and Return keeps it.
TEST_F(CalvineWindowTest, ASavedNameWhoseExtensionIsPutRightAsksBeforeReplacingAFile) {
    open();
    const auto a = dir.path() / "a.wav";
    test::writeBytes(a, test::concat(test::riffHeader("WAVE", 16000), test::ramp(16000, 1)));
    choose(find<QComboBox>("ComboBox3"), 0);
    messages.answer(MsgAnswer::Yes);
    dropFile(find<QTreeWidget>("ListView3"), 1, a);
    const auto kept = dir.path() / "back.mes";
    const Bytes old{1, 2, 3};
    test::writeBytes(kept, old);
    // Only the questions asked by the save itself are counted below.
    messages.clear();

    dialogs.answers = {dir.path() / "back.wav"};
    form->explorer().onDeviceRowDropped(0);
    // The dialog got "back.wav"; the file to be written is back.mes, and it already exists, so the
    // window asks before replacing it.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Файл \"" + kept.string() + "\" уже существует.\nЗаменить его?");
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(messages.shown()[0].defaultAnswer, MsgAnswer::No);
    // No, the default, leaves the old bytes.
    EXPECT_EQ(test::readBytes(kept), old);

    messages.answer(MsgAnswer::Yes);
    dialogs.answers = {dir.path() / "back.wav"};
    form->explorer().onDeviceRowDropped(0);
    // After Yes the file holds a 44-byte header and the 16128 bytes of the message.
    EXPECT_EQ(test::readBytes(kept).size(), 44u + 16128u);
}

TEST_F(CalvineWindowTest, RemovingOnTheComputerList) {
    open();
    auto& page = form->devicePage();
    const auto a = dir.path() / "a.wav";
    test::writeBytes(a, test::concat(test::riffHeader("WAVE", 32000), test::ramp(32000, 1)));
    // The same two-second file is dropped on rows 0 and 2.
    page.dropFileOnComputer(a, 0);
    page.dropFileOnComputer(a, 2);
    auto* computer = find<QTreeWidget>("ListView2");
    clickRow(computer, 0);
    // Deleting a row gives it back its default caption and an empty duration, and the total falls
    // to the 2 s of row 2.
    QTest::mouseClick(find<QPushButton>("ComputerDeleteButton"), Qt::LeftButton);
    EXPECT_EQ(computer->topLevelItem(0)->text(0), "Сообщение1");
    EXPECT_EQ(computer->topLevelItem(0)->text(1), "");
    EXPECT_EQ(computer->topLevelItem(3)->text(1), "2 сек.");
    // Deleting on the total row empties every row.
    clickRow(computer, 3);
    QTest::mouseClick(find<QPushButton>("ComputerDeleteButton"), Qt::LeftButton);
    EXPECT_EQ(computer->topLevelItem(2)->text(0), "Сообщение3");
    EXPECT_EQ(computer->topLevelItem(3)->text(0), "Всего/Свободно");
}

TEST_F(CalvineWindowTest, AnInterruptedWriteReadsTheDeviceListAgain) {
    // Three one-second messages fill the device before the window opens.
    setDirectory({{1024, 16128, 1}, {17152, 32256, 1}, {33280, 48384, 1}});
    open();
    const auto a = dir.path() / "a.wav";
    test::writeBytes(a, test::concat(test::riffHeader("WAVE", 32000), test::ramp(32000, 1)));
    auto* computer = find<QTreeWidget>("ListView2");
    auto* device = find<QTreeWidget>("ListView3");
    dropFile(computer, 0, a);
    // The forward button brings up the device page before the port is chosen.
    QTest::mouseClick(find<QPushButton>("ForwardButton"), Qt::LeftButton);
    choose(find<QComboBox>("ComboBox3"), 0);
    ASSERT_EQ(device->topLevelItem(3)->text(1), "3/29 сек.");

    // ">>>" cancelled after its first block: the list shows the new, cut message alone.
    cancelSoon();
    messages.answer(MsgAnswer::Yes);
    voiceDevice.device().clearRequests();
    QTest::mouseClick(find<QPushButton>("WriteAllButton"), Qt::LeftButton);
    voiceDevice.settle();
    int blocks = 0;
    // Frames whose third byte is 0x8A are counted as blocks; one went out before Cancel.
    for (const auto& frame : voiceDevice.device().requests()) blocks += frame[2] == 0x8A ? 1 : 0;
    EXPECT_EQ(blocks, 1);
    // The two-second message now in slot 0 was cut, slot 1 was emptied, and the total shows 2 of
    // 32 s used.
    EXPECT_EQ(device->topLevelItem(0)->text(1), "2 сек.");
    EXPECT_EQ(device->topLevelItem(1)->text(1), "0 сек.");
    EXPECT_EQ(device->topLevelItem(3)->text(1), "2/30 сек.");
    EXPECT_EQ(form->hintStep(), 13);
    EXPECT_FALSE(find<QPushButton>("CancelButton")->isVisible());
    EXPECT_FALSE(form->devicePage().busy());

    // A single drop whose sixth block finds the device silent: the error, then the list read again.
    const auto b = dir.path() / "b.wav";
    test::writeBytes(b, test::concat(test::riffHeader("WAVE", 16000), test::ramp(16000, 2)));
    // the probe, the entry before the free slot and the new entry pass; then five blocks
    voiceDevice.device().injectFault(sim::Fault::Silence, voice::kAttempts, 3 + 5);
    messages.clear();
    messages.answer(MsgAnswer::Yes);
    dropFile(device, 1, b);
    // The question comes before the write and the error after it; the list is then read again from
    // the device.
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Записать сообщение в устройство?", "Ошибка записи блока5"}));
    EXPECT_EQ(device->topLevelItem(1)->text(1), "1 сек.");
    EXPECT_EQ(device->topLevelItem(3)->text(1), "3/29 сек.");
    EXPECT_EQ(find<QGroupBox>("DeviceFrame")->title(), "Calvine-R");
}

TEST_F(CalvineWindowTest, ABankSaveThatCannotReadAMessageWholeWritesNoFile) {
    // Two one-second messages are on the device, and "<<<" copies them to the computer list with
    // "* ".
    setDirectory({{1024, 16128, 1}, {17152, 32256, 1}});
    open();
    form->show();
    QTest::mouseClick(find<QPushButton>("ForwardButton"), Qt::LeftButton);
    choose(find<QComboBox>("ComboBox3"), 0);
    QTest::mouseClick(find<QPushButton>("CopyDeviceButton"), Qt::LeftButton);
    auto* computer = find<QTreeWidget>("ListView2");
    std::vector<std::vector<QString>> before;
    // The rows are kept so that a failed save can be shown to leave them as they were.
    for (int row = 0; row < 4; ++row) before.push_back(rowTexts(computer, row));
    ASSERT_EQ(before[0], (std::vector<QString>{"* Сообщение1", "1 сек.", "Calvine1"}));
    const auto file = dir.path() / "cut.bnk";
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "broken checksum");
        messages.clear();
        if (cancel)
            cancelSoon();
        else  // the probe, the directory and the first entry pass; then five blocks of the first message
            voiceDevice.device().injectFault(sim::Fault::BrokenChecksum, voice::kAttempts, 3 + 5);
        dialogs.answers = {file};
        QTest::mouseClick(find<QPushButton>("BankSaveButton"), Qt::LeftButton);
        EXPECT_FALSE(fs::exists(file));
        ASSERT_FALSE(messages.texts().empty());
        // Both a cancelled read and a broken one end with this message, which names the first row;
        // the file is never created.
        EXPECT_EQ(messages.texts().back(), "\"* Сообщение1\" не прочитано из устройства.\nБанк не сохранён.");
        if (!cancel) {
            EXPECT_EQ(messages.texts().front(), "Ошибка чтения блока5");
        }
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(rowTexts(computer, row), before[static_cast<std::size_t>(row)]);
        EXPECT_FALSE(find<QPushButton>("CancelButton")->isVisible());
    }
}

// Two short device messages (4000 bytes, named as a second long) whose every 250-byte block differs from the
// others; the computer list takes them with "<<<".
class CalvineLateDeviceTest : public CalvineWindowTest {
protected:
    static constexpr std::uint32_t kLength = 4000;
    static constexpr std::uint32_t kStarts[] = {1024, 1024 + kLength};

    void deviceRowsOnTheComputerList() {
        // Each slot is given a start, an end and the third value 1; the end is computed as start
        // plus kLength minus 1024.
        setDirectory(
            {{kStarts[0], kStarts[0] + kLength - 1024, 1}, {kStarts[1], kStarts[1] + kLength - 1024, 1}});
        voiceDevice.device().withState([](sim::VoiceDeviceState& s) {
            for (std::uint32_t a = kStarts[0]; a < kStarts[1] + kLength; ++a)
                s.memory()[a] = static_cast<std::uint8_t>(a * 7 + a / 250);
        });
        open();
        form->show();
        QTest::mouseClick(find<QPushButton>("ForwardButton"), Qt::LeftButton);
        choose(find<QComboBox>("ComboBox3"), 0);
        copyDeviceRows();
    }
    void copyDeviceRows() {
        QTest::mouseClick(find<QPushButton>("CopyDeviceButton"), Qt::LeftButton);
        // Each call takes the device rows again and checks that row 0 is marked as coming from the
        // device.
        ASSERT_EQ(rowTexts(find<QTreeWidget>("ListView2"), 0),
                  (std::vector<QString>{"* Сообщение1", "1 сек.", "Calvine1"}));
    }
    // The device's audio of a slot, as it holds it.
    Bytes deviceAudio(int slot) {
        return voiceDevice.device().withState([slot](sim::VoiceDeviceState& s) {
            // Slot n's audio starts at kStarts[n] and is kLength bytes long.
            const auto from = s.memory().begin() + kStarts[slot];
            return Bytes(from, from + kLength);
        });
    }
    void setScript(const std::vector<sim::AnswerFate>& fates) {
        // The list of answer fates is replaced as a whole; the device applies them to its next
        // requests in order.
        voiceDevice.device().withFaults(
            [&](sim::FaultPlan& f) { f.script.assign(fates.begin(), fates.end()); });
    }
    // The fates the device has not played yet; it plays none after this.
    std::deque<sim::AnswerFate> takeScript() {
        return voiceDevice.device().withFaults([](sim::FaultPlan& f) { return std::exchange(f.script, {}); });
    }
};

// A voice device answering its requests in order, some late past the link's 500 ms (up to the 3000 ms an
// answer may come), some cut or never heard: the bank holds exactly the device's messages, or the save ends
// with its message and no file; never a bank with another block's audio.
TEST_F(CalvineLateDeviceTest, ABankSaveAnsweredLateInAPatternIsExactOrNotWritten) {
    deviceRowsOnTheComputerList();
    const auto cleanFile = dir.path() / "clean.bnk";
    dialogs.answers = {cleanFile};
    QTest::mouseClick(find<QPushButton>("BankSaveButton"), Qt::LeftButton);
    ASSERT_TRUE(messages.texts().empty());
    // A save with no scripted fates is the reference: a 788-byte header, then each slot's 4000
    // bytes exactly as the device holds them.
    const Bytes clean = test::readBytes(cleanFile);
    ASSERT_EQ(clean.size(), 788u + 2 * kLength);
    EXPECT_EQ(Bytes(clean.begin() + 788, clean.begin() + 788 + kLength), deviceAudio(0));
    EXPECT_EQ(Bytes(clean.begin() + 788 + kLength, clean.end()), deviceAudio(1));

    // The probe, the directory and the first message's entry come before its first block.
    constexpr std::size_t kBeforeBlocks = 3;
    enum class End { Saved, NotSaved, Either };
    const struct {
        const char* what;
        Fates fates;
        End end;
    } cases[] = {
        {"a block's first attempt 600 ms late, the next block 200 ms late",
         inTime(kBeforeBlocks, {lateBy(600), lateBy(200)}), End::Saved},
        {"four requests in a row 1500 ms late", inTime(kBeforeBlocks, Fates(4, lateBy(1500))), End::Either},
        // A request's four attempts of 500 ms are over before the first answer comes.
        {"six requests in a row 3000 ms late", inTime(kBeforeBlocks, Fates(6, lateBy(3000))), End::NotSaved},
        {"the entry of the first message 3000 ms late", inTime(2, {lateBy(3000)}), End::NotSaved},
        {"a lost request, then answers in time", inTime(kBeforeBlocks, {kLost, {}, {}}), End::Saved},
        {"a cut answer, then one 2500 ms late, then a lost request",
         inTime(kBeforeBlocks, {cutAfter(20), lateBy(2500), kLost, lateBy(900)}), End::NotSaved},
        {"a cut answer, then one 900 ms late, then a lost request",
         inTime(kBeforeBlocks, {cutAfter(20), lateBy(900), kLost, lateBy(400)}), End::Either},
        {"lateness up to 1000 ms, cuts and losses mixed",
         inTime(kBeforeBlocks, test::mixedFates({5, 30, 253, 100, 1000, {}})), End::Either},
        {"lateness up to 3000 ms, cuts and losses mixed",
         inTime(kBeforeBlocks, test::mixedFates({99, 30, 253, 100, 3000, {}})), End::Either},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // A saved bank takes the "* " off the rows, so each case copies the device rows again
        // before its save.
        copyDeviceRows();
        const auto file = dir.path() / ("bank" + std::to_string(++n) + ".bnk");
        setScript(c.fates);
        dialogs.answers = {file};
        QTest::mouseClick(find<QPushButton>("BankSaveButton"), Qt::LeftButton);
        // An empty script means the device used every scripted fate during this save.
        const bool played = takeScript().empty();
        EXPECT_FALSE(find<QPushButton>("CancelButton")->isVisible());
        EXPECT_FALSE(form->devicePage().busy());
        // No message means the save went through: the case must allow that, and the file must
        // equal the reference byte for byte.
        if (messages.texts().empty()) {
            EXPECT_NE(c.end, End::NotSaved);
            EXPECT_TRUE(played) << "the pattern fell on the save";
            EXPECT_EQ(test::readBytes(file), clean);
            continue;
        }
        // Any message means no file, and the last message is one of the two rows' read errors or
        // the lost link.
        EXPECT_NE(c.end, End::Saved) << messages.texts().front();
        EXPECT_FALSE(fs::exists(file));
        const std::string last = messages.texts().back();
        EXPECT_TRUE(last == "\"* Сообщение1\" не прочитано из устройства.\nБанк не сохранён." ||
                    last == "\"* Сообщение2\" не прочитано из устройства.\nБанк не сохранён." ||
                    last == "Нет связи с устройством")
            << last;
    }
}

// A cut answer leaves the line out of step: the next block waits until no answer owed can come (about
// 3.1 s), with the window live. Cancel pressed then ends the save at once as a cancelled one (its warning,
// no error, no file); closing the window ends it without a word.
TEST_F(CalvineLateDeviceTest, CancelOrClosingDuringAWaitForAnAnswerOwedEndsTheSaveAtOnce) {
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "the window closed" : "Cancel");
        messages.clear();
        // Each pass opens a new window, since the pass that closes the window leaves none to use.
        deviceRowsOnTheComputerList();
        auto* computer = find<QTreeWidget>("ListView2");
        std::vector<std::vector<QString>> before;
        for (int row = 0; row < 4; ++row) before.push_back(rowTexts(computer, row));
        // The probe, the directory and the entry; the first block's first answer cut, its second whole.
        setScript({{}, {}, {}, cutAfter(20), {}});
        constexpr std::size_t kBeforeWait = 5;  // requests the device has got when the wait begins
        voiceDevice.device().clearRequests();
        std::optional<std::uint64_t> waitSeenAt, actedAt;
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            // The fifth request is the first block's second attempt, sent after the cut answer;
            // while the count stays at 5 the window is waiting.
            if (voiceDevice.device().requests().size() != kBeforeWait) return;
            // The time is taken when the wait is first seen, and the person acts 500 ms of virtual
            // time after it.
            if (!waitSeenAt) waitSeenAt = clock.now();
            // Half a second into the wait the person acts.
            if (actedAt || clock.now() < *waitSeenAt + 500) return;
            actedAt = clock.now();
            timer->stop();
            if (closing)
                form->close();
            else
                QTest::mouseClick(find<QPushButton>("CancelButton"), Qt::LeftButton);
        });
        timer->start(0);
        const auto file = dir.path() / "cut.bnk";
        dialogs.answers = {file};
        QTest::mouseClick(find<QPushButton>("BankSaveButton"), Qt::LeftButton);
        const std::uint64_t endedAt = clock.now();
        test::PictureOnFailure picture(*form, closing ? "after-closing" : "after-cancel");

        ASSERT_TRUE(actedAt.has_value()) << "no look half a second into the wait";
        // Ending within a second of the action, rather than after the full wait of about 3.1 s,
        // shows it ended at once.
        EXPECT_LT(endedAt - *actedAt, 1000u);
        voiceDevice.settle();
        // After settling the device has still had only those five requests.
        EXPECT_EQ(voiceDevice.device().requests().size(), kBeforeWait) << "no block was asked for after it";
        EXPECT_FALSE(fs::exists(file));
        if (closing) {
            EXPECT_TRUE(messages.texts().empty());
            EXPECT_FALSE(form->isVisible());
            continue;
        }
        EXPECT_EQ(messages.texts(), std::vector<std::string>{
                                        "\"* Сообщение1\" не прочитано из устройства.\nБанк не сохранён."});
        EXPECT_FALSE(find<QPushButton>("CancelButton")->isVisible());
        EXPECT_FALSE(find<QProgressBar>("ProgressBar1")->isVisible());
        EXPECT_TRUE(find<QComboBox>("ComboBox3")->isEnabled());
        EXPECT_FALSE(form->devicePage().busy());
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(rowTexts(computer, row), before[static_cast<std::size_t>(row)]);
    }
}

// ">>>" whose block answer is cut waits for the line before the next block. Cancel pressed in that wait stops
// the blocks at once, and the write ends as a cancelled one does: the other slots are emptied (they would
// point into the new message) once the line is ready, no error is shown, and the list shows the cut message
// alone. The same when Cancel comes just before the wait, which the emptying then waits in.
TEST_F(CalvineLateDeviceTest, CancelNearAWaitInAWriteStopsTheBlocksAndEmptiesTheOtherSlots) {
    for (const bool inTheWait : {true, false}) {
        SCOPED_TRACE(inTheWait ? "Cancel in the wait" : "Cancel before the wait");
        messages.clear();
        // Three one-second messages on the device, then a two-second file on the computer list.
        setDirectory({{1024, 16128, 1}, {17152, 32256, 1}, {33280, 48384, 1}});
        open();
        const auto a = dir.path() / "a.wav";
        test::writeBytes(a, test::concat(test::riffHeader("WAVE", 32000), test::ramp(32000, 1)));
        auto* device = find<QTreeWidget>("ListView3");
        dropFile(find<QTreeWidget>("ListView2"), 0, a);
        QTest::mouseClick(find<QPushButton>("ForwardButton"), Qt::LeftButton);
        choose(find<QComboBox>("ComboBox3"), 0);
        ASSERT_EQ(device->topLevelItem(3)->text(1), "3/29 сек.");
        voiceDevice.device().clearRequests();
        // The entry and the first block; the second block's first answer cut, its second whole.
        setScript({{}, {}, cutAfter(2), {}});
        // The entry, the first block, and the second block's cut first answer and its retry make
        // four requests when the wait starts.
        constexpr std::size_t kBeforeWait = 4;
        std::optional<std::uint64_t> waitSeenAt;
        bool cancelled = false;
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            if (voiceDevice.device().requests().size() != kBeforeWait) return;
            if (!waitSeenAt) waitSeenAt = clock.now();
            // Cancel before the wait comes as soon as the fourth request is seen; Cancel in the
            // wait comes 500 ms of virtual time later.
            if (inTheWait && clock.now() < *waitSeenAt + 500) return;
            timer->stop();
            cancelled = true;
            QTest::mouseClick(find<QPushButton>("CancelButton"), Qt::LeftButton);
        });
        timer->start(0);
        messages.answer(MsgAnswer::Yes);
        QTest::mouseClick(find<QPushButton>("WriteAllButton"), Qt::LeftButton);
        test::PictureOnFailure picture(*form, inTheWait ? "cancel-in-the-wait" : "cancel-before-the-wait");

        ASSERT_TRUE(cancelled) << "no look at the wait";
        voiceDevice.settle();
        const auto frames = voiceDevice.device().requests();
        // At least the two frames that empty the other slots follow the four.
        ASSERT_GE(frames.size(), kBeforeWait + 2);
        // After the Cancel no block went out: the other two slots were emptied, then the list read again.
        for (std::size_t k = kBeforeWait; k < frames.size(); ++k) EXPECT_NE(frames[k][2], 0x8A) << k;
        // Slots 1 and 2 from 1024 to 1024, 0 s.
        EXPECT_EQ(frames[kBeforeWait], (Bytes{0xD7, 0x0B, 0x0A, 0, 0, 0x08, 0x00, 0x04, 0x00, 0x00, 0x04,
                                              0x00, 0x00, 0x80, 0x5E}));
        EXPECT_EQ(frames[kBeforeWait + 1], (Bytes{0xD7, 0x0B, 0x0A, 0, 0, 0x10, 0x00, 0x04, 0x00, 0x00, 0x04,
                                                  0x00, 0x00, 0x80, 0x46}));
        // The only message is the write's question; no error follows.
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Записать сообщения в устройство?"});
        EXPECT_EQ(device->topLevelItem(0)->text(1), "2 сек.");
        EXPECT_EQ(device->topLevelItem(1)->text(1), "0 сек.");
        EXPECT_EQ(device->topLevelItem(2)->text(1), "0 сек.");
        EXPECT_EQ(device->topLevelItem(3)->text(1), "2/30 сек.");
        EXPECT_FALSE(find<QPushButton>("CancelButton")->isVisible());
        EXPECT_FALSE(form->devicePage().busy());
    }
}

// A probe whose first answer is cut waits for the line before the bank probe, with the window live. The page
// is busy meanwhile, as during any transfer: the port box is disabled and ">>>" starts nothing inside the
// probe; the probe then shows the device.
TEST_F(CalvineLateDeviceTest, WhileAProbeWaitsForTheLineThePageStartsNoOtherAction) {
    setDirectory({{1024, 16128, 1}});
    open();
    const auto a = dir.path() / "a.wav";
    test::writeBytes(a, test::concat(test::riffHeader("WAVE", 16000), test::ramp(16000, 1)));
    dropFile(find<QTreeWidget>("ListView2"), 0, a);
    QTest::mouseClick(find<QPushButton>("ForwardButton"), Qt::LeftButton);
    // The probe's first answer cut, its second whole; then the bank probe.
    setScript({cutAfter(3), {}});
    constexpr std::size_t kBeforeWait = 2;
    std::optional<std::uint64_t> waitSeenAt;
    std::optional<bool> busy, portBoxEnabled;
    auto* timer = new QTimer(form.get());
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        if (voiceDevice.device().requests().size() != kBeforeWait) return;
        if (!waitSeenAt) waitSeenAt = clock.now();
        if (clock.now() < *waitSeenAt + 500) return;
        timer->stop();
        // Half a second into the wait the page is checked and the write button is pressed; a write
        // would first ask its question, so no message means nothing started.
        busy = form->devicePage().busy();
        portBoxEnabled = find<QComboBox>("ComboBox3")->isEnabled();
        QTest::mouseClick(find<QPushButton>("WriteAllButton"), Qt::LeftButton);
    });
    timer->start(0);
    choose(find<QComboBox>("ComboBox3"), 0);
    test::PictureOnFailure picture(*form, "after-the-probe");

    ASSERT_TRUE(busy.has_value()) << "no look half a second into the wait";
    EXPECT_TRUE(*busy);
    EXPECT_FALSE(*portBoxEnabled);
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
    EXPECT_EQ(find<QGroupBox>("DeviceFrame")->title(), "Calvine-R");
    // After the wait the probe finishes and shows the device, with its one-second message as 1 of
    // 32 s used.
    EXPECT_EQ(find<QTreeWidget>("ListView3")->topLevelItem(3)->text(1), "1/31 сек.");
    EXPECT_TRUE(find<QComboBox>("ComboBox3")->isEnabled());
    EXPECT_FALSE(form->devicePage().busy());
}

TEST_F(CalvineWindowTest, ReturnInADestroyingQuestionAnswersNo) {
    // Real modal boxes are used, so the defaults of the questions are tested by a key press and
    // not by a scripted answer.
    realBoxes = true;
    open();
    form->show();
    const auto folder = dir.path() / "files";
    fs::create_directories(folder);
    const auto a = folder / "a.wav";
    test::writeBytes(a, test::concat(test::riffHeader("WAVE", 16000), test::ramp(16000, 1)));

    // Delete on a file of the explorer
    auto& explorer = form->explorer();
    explorer.setFolder(folder);
    QListView* view = explorer.view();
    QModelIndex index;
    // The file shows in the view only once the model has listed the folder, so the test waits
    // until the first index is valid.
    ASSERT_TRUE(test::waitUntil([&] { return (index = view->model()->index(0, 0, view->rootIndex())).isValid(); },
                                "the file in the explorer"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    ASSERT_EQ(view->currentIndex(), index);
    // The key press is queued before Delete opens the question, so Return reaches the box; the
    // file is still there afterwards.
    pressReturnInTheBox();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(fs::exists(a));

    // ">>>" into the device
    auto* computer = find<QTreeWidget>("ListView2");
    dropFile(computer, 0, a);
    choose(find<QComboBox>("ComboBox3"), 0);
    voiceDevice.device().clearRequests();
    pressReturnInTheBox();
    QTest::mouseClick(find<QPushButton>("WriteAllButton"), Qt::LeftButton);
    voiceDevice.settle();
    // No frame may have 0x0A as its third byte, the byte the device-entry frames checked in the
    // write test above carry.
    for (const auto& frame : voiceDevice.device().requests())
        EXPECT_NE(frame[2], 0x0A) << "nothing is written";
    EXPECT_EQ(find<QTreeWidget>("ListView3")->topLevelItem(0)->text(1), "0 сек.");
}

TEST_F(CalvineWindowTest, EveryBankFormIsTakenAndOversizedPlacesAreRefused) {
    open();
    auto* computer = find<QTreeWidget>("ListView2");
    const auto one = test::ramp(16000, 1), two = test::ramp(32000, 2), odd = test::ramp(300, 3);
    // Сообщение2 in Windows-1251, as the program names a place read from the device
    const std::string cyrillic = "\xD1\xEE\xEE\xE1\xF9\xE5\xED\xE8\xE5\x32";
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<QString> captions;  // of rows 0 to 2
        // The value the total row shows once the bank is dropped.
        const char* total;
    } valid[] = {
        {"no places", test::bankBytes({}), {"Сообщение1", "Сообщение2", "Сообщение3"}, "0/32 сек."},
        {"three",
         test::bankBytes({{"a.mes", one}, {cyrillic, two}, {"c.wav", one}}),
         {"a.mes", "Сообщение2", "c.wav"},
         "4/28 сек."},
        {"the middle one",
         test::bankBytes({{"", {}}, {"b.mes", two}}),
         {"Сообщение1", "b.mes", "Сообщение3"},
         "2/30 сек."},
        {"first and third",
         test::bankBytes({{"a.mes", one}, {"", {}}, {"c.mes", odd}}),
         {"a.mes", "Сообщение2", "c.mes"},
         "1/31 сек."},
        {"bytes behind the places",
         test::concat(test::bankBytes({{"a.mes", one}}), Bytes(100, 0)),
         {"a.mes", "Сообщение2", "Сообщение3"},
         "1/31 сек."},
    };
    for (const auto& c : valid) {
        SCOPED_TRACE(c.what);
        const auto file = dir.path() / "good.bnk";
        test::writeBytes(file, c.bytes);
        dropFile(computer, 0, file);
        EXPECT_TRUE(messages.texts().empty());
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(computer->topLevelItem(row)->text(0), c.captions[static_cast<std::size_t>(row)]);
        EXPECT_EQ(computer->topLevelItem(3)->text(1), c.total);
    }
    std::vector<std::vector<QString>> before;
    for (int row = 0; row < 4; ++row) before.push_back(rowTexts(computer, row));
    const struct {
        const char* what;
        Bytes bytes;
    } refused[] = {
        {"0xFFFFFFF0 with 100 bytes",
         test::bankBytes({{"a.mes", test::ramp(100)}, {"b.mes", one}}, {-16, 16000, 0})},
        {"longer than the file", test::bankBytes({{"a.mes", test::ramp(100)}}, {16000, 0, 0})},
        {"together longer", test::bankBytes({{"a.mes", one}, {"b.mes", one}}, {16000, 16001, 0})},
        {"huge", test::bankBytes({{"a.mes", one}}, {0x7FFFFFFF, 0, 0})},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const auto file = dir.path() / "bad.bnk";
        test::writeBytes(file, c.bytes);
        dropFile(computer, 1, file);
        // Every refused bank gives the same message and leaves all four rows as they were.
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Неправильный формат файла"});
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(rowTexts(computer, row), before[static_cast<std::size_t>(row)]);
    }
}

// A bank place keeps a row's name only when Windows-1251 holds it as it is: names that would be stored
// alike, or as another text, are refused before anything is written. Names it holds are stored, shown,
// played and written into the device each with its own audio. A place without a name is named as the
// device rows are, in the run's language; a name given twice is numbered, and where the number would pass
// the 255 bytes a place holds, the name before its extension is shortened to make room.
TEST_F(CalvineWindowTest, ABankKeepsEveryRowUnderItsOwnName) {
    // 248 + 4 = 252 and 251 + 4 = 255 characters; the shortened name is 247 + 4 = 251, and with "
    // (2)" it is exactly 255.
    const std::string name252 = std::string(248, 'a') + ".wav", name255 = std::string(251, 'a') + ".wav";
    const std::string shortened = std::string(247, 'a') + ".wav";        // with " (n)", 255 bytes
    const std::string message = "\xD1\xEE\xEE\xE1\xF9\xE5\xED\xE8\xE5";  // Сообщение in Windows-1251
    const struct {
        const char* what;
        std::vector<std::string> files;   // dropped on rows 0, 1, ...; a bank ("*.bnk") fills every row
        std::vector<std::string> places;  // Windows-1251 names of that bank's places, each with audio
        std::string refusal;              // empty where the bank is saved
        std::vector<std::string> stored;  // Windows-1251 names of the places
        std::vector<std::string> shown;   // the saved rows' captions where they are not the files' names
        bool intoDevice = false;          // written into the device too (names do not change what it takes)
        int language = 0;
    } cases[] = {
        {"three names alike once stored",
         {"Tür auf.wav", "Tor auf.wav", "Tär auf.wav"},
         {},
         "Имя \"Tür auf.wav\" нельзя сохранить в банке: в нём есть знаки, которых нет в кодировке "
         "Windows-1251.\n"
         "Переименуйте файл. Банк не сохранён.",
         {}},
        {"a Greek name alone",
         {"Συναγερμός.wav"},
         {},
         "Имя \"Συναγερμός.wav\" нельзя сохранить в банке: в нём есть знаки, которых нет в кодировке "
         "Windows-1251.\n"
         "Переименуйте файл. Банк не сохранён.",
         {}},
        {"Cyrillic names",
         {"Пожар.wav", "Тревога.wav", "Выход.wav"},
         {},
         "",
         {"\xCF\xEE\xE6\xE0\xF0.wav", "\xD2\xF0\xE5\xE2\xEE\xE3\xE0.wav", "\xC2\xFB\xF5\xEE\xE4.wav"},
         {},
         true},
        {"a name with the number sign", {"Зона №2.wav"}, {}, "", {"\xC7\xEE\xED\xE0 \xB9\x32.wav"}, {}, true},
        {"Latin names", {"alarm.wav", "exit.wav"}, {}, "", {"alarm.wav", "exit.wav"}, {}, true},
        {"a bank from elsewhere without names",
         {"elsewhere.bnk"},
         {"", ""},
         "",
         {message + "1", message + "2"},
         {"Сообщение1", "Сообщение2"}},
        {"a place without a name beside the name it would get",
         {"elsewhere.bnk"},
         {message + "2", "", "c.wav"},
         "",
         {message + "2", message + "2 (2)", "c.wav"},
         {"Сообщение2", "Сообщение2 (2)", "c.wav"}},
        {"places without names in English",
         {"elsewhere.bnk"},
         {"", "", ""},
         "",
         {"Message1", "Message2", "Message3"},
         {"Message1", "Message2", "Message3"},
         false,
         500},
        {"a name of 252 characters twice",
         {name252, name252},
         {},
         "",
         {name252, shortened + " (2)"},
         {name252, shortened + " (2)"}},
        {"a name of 255 characters twice beside its numbered form",
         {name255, name255, shortened + " (2)"},
         {},
         "",
         {name255, shortened + " (3)", shortened + " (2)"},
         {name255, shortened + " (3)", shortened + " (2)"}},
    };
    // The recorder must be set before open(), which hands the player to the window.
    player = &recorder;
    int folder = 0, language = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window is opened only when the case's language differs from the last one.
        if (c.language != language) open(language = c.language);
        form->show();
        auto* computer = find<QTreeWidget>("ListView2");
        auto* device = find<QTreeWidget>("ListView3");
        const auto files = dir.path() / ("case" + std::to_string(folder++));
        fs::create_directories(files);
        std::vector<Bytes> audio;  // as the bank keeps and the device takes each row's
        // Each case and row gets its own ramp, so audio taken from another row cannot match; the
        // 128 bytes of 0x80 are the padding a 16000-byte message gets, making 16128 bytes.
        const auto tone = [&](std::size_t i) {
            return test::concat(test::ramp(16000, static_cast<std::uint8_t>(10 * folder + i)),
                                Bytes(128, 0x80));
        };
        std::vector<std::pair<std::string, Bytes>> elsewhere;
        for (std::size_t i = 0; i < c.places.size(); ++i) {
            audio.push_back(tone(i));
            elsewhere.emplace_back(c.places[i], audio.back());
        }
        // This loop writes plain files and runs only when the case has no bank places.
        for (std::size_t i = 0; i < c.files.size() && c.places.empty(); ++i) {
            // the same file twice is one file with one audio
            const auto first = static_cast<std::size_t>(
                std::find(c.files.begin(), c.files.end(), c.files[i]) - c.files.begin());
            audio.push_back(tone(first));
            // The file holds the audio without its 128 bytes of padding, which the bank and the
            // device add.
            test::writeBytes(files / c.files[i],
                             test::concat(test::riffHeader("WAVE", 16000),
                                          Bytes(audio.back().begin(), audio.back().end() - 128)));
        }
        // For a bank case the first file is a bank holding the places with their own names and
        // audio.
        if (!c.places.empty()) test::writeBytes(files / c.files[0], test::bankBytes(elsewhere));
        QTest::mouseClick(find<QPushButton>("ComputerDeleteButton"), Qt::LeftButton);
        for (std::size_t i = 0; i < c.files.size(); ++i)
            dropFile(computer, static_cast<int>(i), files / c.files[i]);
        // Row 0 must name the dropped file as its source before the save.
        ASSERT_EQ(computer->topLevelItem(0)->text(3).toStdString(), (files / c.files[0]).string());
        const auto bank = files / "bank.bnk";
        messages.clear();
        dialogs.answers = {bank};
        QTest::mouseClick(find<QPushButton>("BankSaveButton"), Qt::LeftButton);
        if (!c.refusal.empty()) {
            EXPECT_EQ(messages.texts(), std::vector<std::string>{c.refusal});
            EXPECT_FALSE(fs::exists(bank));
            EXPECT_TRUE(dialogs.answers.size() == 1) << "refused before the name of the file was asked";
            continue;
        }
        EXPECT_TRUE(messages.texts().empty());
        std::vector<std::pair<std::string, Bytes>> places;
        for (std::size_t i = 0; i < c.stored.size(); ++i) places.emplace_back(c.stored[i], audio[i]);
        // The bank must hold the expected Windows-1251 names, each with its own row's audio.
        ASSERT_EQ(test::readBytes(bank), test::bankBytes(places));
        for (std::size_t i = 0; i < audio.size(); ++i) {
            const auto& caption = c.shown.empty() ? c.files[i] : c.shown[i];
            EXPECT_EQ(computer->topLevelItem(static_cast<int>(i))->text(0).toStdString(), caption);
            // After the save every row names the bank as its source.
            EXPECT_EQ(computer->topLevelItem(static_cast<int>(i))->text(3).toStdString(), bank.string());
        }

        // the explorer plays each place's own audio
        recorder.played.clear();
        form->explorer().open(bank);
        // The recorder never reports playing, so each tick starts the next place.
        for (std::size_t i = 0; i < audio.size(); ++i) form->Timer1Timer();
        ASSERT_EQ(recorder.played.size(), audio.size());
        for (std::size_t i = 0; i < audio.size(); ++i)
            EXPECT_EQ(Bytes(recorder.played[i].begin() + 44, recorder.played[i].end()), audio[i]) << i;

        if (!c.intoDevice) continue;
        // ">>>" from the rows that now name the bank's places, then the bank dropped on the device
        for (const bool drop : {false, true}) {
            SCOPED_TRACE(drop ? "bank dropped on the device" : "write button");
            voiceDevice.device().withState(
                [](sim::VoiceDeviceState& s) { s.banks[0].assign(s.banks[0].size(), 0); });
            choose(find<QComboBox>("ComboBox3"), 0);
            messages.clear();
            messages.answer(MsgAnswer::Yes);
            if (drop)
                dropFile(device, 0, bank);
            else
                QTest::mouseClick(find<QPushButton>("WriteAllButton"), Qt::LeftButton);
            EXPECT_EQ(messages.texts(), std::vector<std::string>{"Записать сообщения в устройство?"});
            // Places are written one after another from 1024, each taking its 16128 bytes.
            std::uint32_t start = 1024;
            for (std::size_t i = 0; i < audio.size(); ++i) {
                EXPECT_EQ(voiceDevice.device().withState([&](sim::VoiceDeviceState& s) {
                    return Bytes(s.banks[0].begin() + start, s.banks[0].begin() + start + audio[i].size());
                }),
                          audio[i])
                    << i;
                EXPECT_EQ(device->topLevelItem(static_cast<int>(i))->text(1), "1 сек.");
                start += static_cast<std::uint32_t>(audio[i].size());
            }
        }
    }
}

// The same file in two rows: the second place is told apart by its number, and the rows say so.
TEST_F(CalvineWindowTest, OneFileInTwoRowsIsKeptUnderTwoNames) {
    open();
    form->show();
    const auto a = dir.path() / "a.wav";
    test::writeBytes(a, test::concat(test::riffHeader("WAVE", 16000), test::ramp(16000, 1)));
    auto* computer = find<QTreeWidget>("ListView2");
    dropFile(computer, 0, a);
    dropFile(computer, 1, a);
    const auto bank = dir.path() / "twice.bnk";
    dialogs.answers = {bank};
    QTest::mouseClick(find<QPushButton>("BankSaveButton"), Qt::LeftButton);
    const auto audio = test::concat(test::ramp(16000, 1), Bytes(128, 0x80));
    // Both places hold the same audio; the second is told apart only by its " (2)".
    EXPECT_EQ(test::readBytes(bank), test::bankBytes({{"a.wav", audio}, {"a.wav (2)", audio}}));
    EXPECT_EQ(computer->topLevelItem(1)->text(0), "a.wav (2)");
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CalvineWindowTest, ABankLongerThan32SecondsIsRefusedOnTheComputerList) {
    open();
    auto* computer = find<QTreeWidget>("ListView2");
    const auto a = dir.path() / "a.wav";
    test::writeBytes(a, test::concat(test::riffHeader("WAVE", 16000), test::ramp(16000, 1)));
    dropFile(computer, 0, a);
    std::vector<std::vector<QString>> before;
    for (int row = 0; row < 4; ++row) before.push_back(rowTexts(computer, row));
    const auto twenty = test::ramp(20 * 16000, 2);
    const auto bank = dir.path() / "long.bnk";
    // Three places of 20 s make 60 s, more than the 32 allowed, so the bank is refused and the
    // rows stay as they were.
    test::writeBytes(bank, test::bankBytes({{"a", twenty}, {"b", twenty}, {"c", twenty}}));
    dropFile(computer, 1, bank);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Общая длина не может превышать 32 секунды"});
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(rowTexts(computer, row), before[static_cast<std::size_t>(row)]);

    // 32 seconds together are taken
    messages.clear();
    const auto sixteen = test::ramp(16 * 16000, 3);
    // A bank fills every row, so row 0's one-second file no longer counts: 16 + 16 s make 32/0.
    test::writeBytes(bank, test::bankBytes({{"a", sixteen}, {"b", sixteen}}));
    dropFile(computer, 1, bank);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(computer->topLevelItem(3)->text(1), "32/0 сек.");
}

// A port that does not open keeps the program's text and adds the cause in the language of the run.
TEST_F(CalvineWindowTest, APortThatDoesNotOpenGivesItsCauseInTheRunsLanguage) {
    extraPorts.push_back({"/dev/vessari-no-such-port", "", "Gone (vessari-no-such-port)", false, "Gone"});
    for (const auto& [base, cause] : {std::pair{0, std::string(test::kReasonMissingRu)},
                                      std::pair{500, std::string(test::kReasonMissing)}}) {
        messages.clear();
        open(base);
        // Index 1 is the extra port, listed after the simulated device.
        choose(find<QComboBox>("ComboBox3"), 1);
        const auto texts = messages.texts();
        ASSERT_EQ(texts.size(), 1u) << base;
        // The message starts with the program's text, and after the first newline comes the cause
        // in the language of the run.
        EXPECT_EQ(texts[0].rfind("Not open ", 0), 0u) << texts[0];
        EXPECT_EQ(texts[0].substr(texts[0].find('\n') + 1), cause);
    }
}

TEST_F(CalvineWindowTest, DeviceRowsPlayedInTurnWaitForTheDevice) {
    // Two device messages are set, then copied to the computer list with "<<<".
    setDirectory({{1024, 32000, 2}, {33024, 48128, 1}});
    open();
    choose(find<QComboBox>("ComboBox3"), 0);
    QTest::mouseClick(find<QPushButton>("CopyDeviceButton"), Qt::LeftButton);
    auto* computer = find<QTreeWidget>("ListView2");
    form->show();
    // The play button on the total row plays the device's messages in turn.
    clickRow(computer, 3);
    QTest::mouseClick(find<QPushButton>("ComputerPlayButton"), Qt::LeftButton);
    EXPECT_EQ(voiceDevice.device().withState([](sim::VoiceDeviceState& s) { return s.played; }),
              (std::vector<int>{1, 2}));
    // The clock has been advanced at least to the time the device's last message ends, so each
    // message was waited for.
    EXPECT_GE(clock.now(),
              voiceDevice.device().withState([](sim::VoiceDeviceState& s) { return s.playingUntil; }));
    EXPECT_EQ(find<QGroupBox>("DeviceFrame")->title(), "Calvine-R");
    // The device is still shown as connected after playing.
    EXPECT_TRUE(find<QLabel>("NotConnectedLabel")->isHidden());
}

TEST_F(CalvineWindowTest, ThePagesKeepThreeQuartersOfTheWidth) {
    programDir = dir.path();
    // Six long folder names make the status bar's path long, so the window can be checked for how
    // it keeps its widths.
    for (int i = 0; i < 6; ++i) programDir /= "a folder with a rather long name " + std::to_string(i);
    fs::create_directories(programDir);
    makeSpeaker(1);
    open();
    form->show();
    for (const QSize size : {QSize(1000, 640), QSize(1400, 800), QSize(800, 600)}) {
        SCOPED_TRACE(size.width());
        form->resize(size);
        QApplication::processEvents();
        auto* splitter = form->findChild<QSplitter*>();
        auto* pages = find<QTabWidget>("PageControl1");
        const int room = splitter->width() - splitter->handleWidth();
        // Within 3 px the pages take three quarters of the splitter's room: with 1000 px of room,
        // 1000 − 250 = 750 px.
        EXPECT_NEAR(pages->width(), room - room / 4, 3);
        // The phrase tree keeps more than a fifth of the room.
        EXPECT_GT(find<QTreeWidget>("TreeView1")->width(), room / 5);
    }
    EXPECT_EQ(find<QLabel>("StatusBar1")->text(), QString::fromStdString((programDir / "VoiceLib").string()));
}

TEST_F(CalvineWindowTest, NoReminderWithoutAnAddress) {
    settings.remove("Data");
    open();
    // Without an update address no reminder is shown and no "Data" is stored.
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_FALSE(settings.contains("Data"));
}

}  // namespace
}  // namespace vessari
