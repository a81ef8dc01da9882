// Mirrant's wizard on the offscreen platform, cloning simulated expanders through a pseudo-terminal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/files/program_settings.h"
#include "core/model/model_defaults.h"
#include "core/model/monitor_state.h"
#include "core/programming/blank_image.h"
#include "core/programming/settings_memory.h"
#include "core/ui/qt_message_service.h"
#include "platform/serial_port_info.h"
#include "platform/virtual_clock.h"
#include "sim/sim_options.h"
#include "sim/simulated_expander.h"
#include "tests/sim/answer_fates.h"
#include "tests/support/person_input.h"
#include "tests/support/picture_on_failure.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/serial_reasons.h"
#include "tests/support/temp_dir.h"
#include "tests/utilities/cloner/cloner_title.h"
#include "utilities/cloner/blank_template.h"
#include "utilities/cloner/clone_file.h"
#include "utilities/cloner/clone_image.h"
#include "utilities/cloner/ui/clone_wizard.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::cutAfter;
using test::Fates;
using test::inTime;
using test::kAppTitle;
using test::kLost;
using test::lateBy;
using test::mixedFates;
using test::sentTwice;

class CloneWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(unit.ok());
        wizard = std::make_unique<CloneWizard>(optionsWithPorts());
        wizard->show();
    }

    CloneWizard::Options optionsWithPorts() {
        CloneWizard::Options options;
        options.clock = &clock;
        options.messages = &messages;
        options.key = defaultCloneKey();
        options.enumeratePorts = [this](std::vector<SerialPortInfo>& list) {
            if (!simulatorAnnounced) return;
            SerialPortInfo sim;
            sim.devicePath = unit.portPath();
            sim.friendlyName = "Simulated expander (" + deviceNameOfPath(unit.portPath()) + ")";
            list.push_back(sim);
            SerialPortInfo gone;
            gone.devicePath = (dir.path() / "ttyUSB9").string();
            gone.friendlyName = "USB Serial Port (ttyUSB9)";
            list.push_back(gone);
        };
        options.chooseSavePath = [this](QWidget*) { return savePath; };
        options.chooseOpenPath = [this](QWidget*) { return openPath; };
        return options;
    }

    template <class T>
    T* find(const char* name) {
        auto* w = wizard->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    std::vector<QString> visibleTabs() {
        auto* pages = find<QTabWidget>("pages");
        std::vector<QString> shown;
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->isTabVisible(i)) shown.push_back(pages->tabText(i));
        }
        return shown;
    }
    void goToStage1() {
        test::clickButton(find<QRadioButton>("startYes"));
        test::clickButton(find<QPushButton>("startNext"));
    }
    void chooseSimulator() { test::choose(find<QComboBox>("portBox"), 8); }
    // As a person does it: clear the tick, then type over what the box holds.
    void typeCode(const char* digits) {
        test::clickButton(find<QCheckBox>("defaultCode"));
        QTest::keyClicks(find<QLineEdit>("codeBox"), digits);
    }
    void programSource(std::uint8_t identity, std::uint16_t code, std::uint8_t seed = 1) {
        unit.device().withState([&](sim::ExpanderState& s) {
            s.setIdentity(identity);
            s.accessCode = makeAccessCode(code);
            for (std::uint32_t a = 0x6000; a < 0x8000; ++a)
                s.memory.setRom(a, static_cast<std::uint8_t>(a * 7 + seed));
            s.memory.setRom(0x6004, 0x55);  // channel 5
            s.memory.setRom(0x6007, 0x4B);
        });
    }
    // The expander on the port is exchanged for a new, blank one of the same kind.
    void connectBlankTarget(std::uint8_t identity) {
        unit.device().withState([&](sim::ExpanderState& s) {
            s.memory.clearSettings();
            s.setIdentity(identity);
            s.accessCode = kDefaultAccessCode;
            s.loggedIn = false;
        });
    }
    // A new run of the program, on the same port.
    void restartProgram(MessageService* service = nullptr) {
        CloneWizard::Options options = optionsWithPorts();
        if (service) options.messages = service;
        wizard = std::make_unique<CloneWizard>(options);
        wizard->show();
    }
    // Stage 1 as a person runs it: the code typed unless it is the default one.
    void runStage1(std::uint16_t code) {
        goToStage1();
        if (code != kDefaultAccessCodeValue) {
            char digits[5];
            std::snprintf(digits, sizeof digits, "%04X", code);
            typeCode(digits);
        }
        chooseSimulator();
        test::clickButton(find<QPushButton>("stage1Next"));
    }
    void saveAs(const std::filesystem::path& file) {
        savePath = QString::fromStdString(file.string());
        test::clickButton(find<QToolButton>("saveButton"));
    }
    void load(const std::filesystem::path& file) {
        openPath = QString::fromStdString(file.string());
        test::clickButton(find<QToolButton>("loadButton"));
    }
    // The fates the expander has not played yet; it plays none after this.
    std::deque<sim::AnswerFate> takeScript() {
        return unit.device().withFaults([](sim::FaultPlan& f) { return std::exchange(f.script, {}); });
    }
    Bytes memory(std::uint32_t top) {
        return unit.device().withState([&](sim::ExpanderState& s) {
            Bytes m;
            for (std::uint32_t a = 0x6000; a < top; ++a) m.push_back(s.memory.rom(a));
            return m;
        });
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    sim::SimulatedExpander unit{clock};
    test::TempDir dir;
    bool simulatorAnnounced = true;
    QString savePath;
    QString openPath;
    std::unique_ptr<CloneWizard> wizard;
};

TEST_F(CloneWizardTest, StartsWithTheIntroductionAndGoesOnOnlyAfterYes) {
    EXPECT_EQ(wizard->windowTitle().toStdString(), "Утилита клонирования Mirrant");
    EXPECT_EQ(visibleTabs(), std::vector<QString>{"Старт"});
    const QString intro = find<QPlainTextEdit>("introText")->toPlainText();
    EXPECT_TRUE(intro.startsWith("\nУтилита клонирования расширителей \"Mirrant\" предназначена"));
    EXPECT_TRUE(intro.endsWith("Это приведёт к полной либо частичной потере настроек."));
    EXPECT_TRUE(find<QPlainTextEdit>("introText")->isReadOnly());
    EXPECT_EQ(find<QGroupBox>("question")->title().toStdString(), "Выполнить операцию клонирования?");
    EXPECT_TRUE(find<QRadioButton>("startNo")->isChecked());

    auto* next = find<QPushButton>("startNext");
    EXPECT_EQ(next->text().toStdString(), "Далее >>");
    EXPECT_FALSE(next->isEnabled());
    test::clickButton(find<QRadioButton>("startYes"));
    EXPECT_TRUE(next->isEnabled());
    test::clickButton(find<QRadioButton>("startNo"));
    EXPECT_FALSE(next->isEnabled());
    goToStage1();
    EXPECT_EQ(visibleTabs(), std::vector<QString>{"Этап 1"});
}

TEST_F(CloneWizardTest, StageOneOffersEightComPortsThenTheFoundOnesAndTheDefaultCode) {
    goToStage1();
    auto* ports = find<QComboBox>("portBox");
    ASSERT_EQ(ports->count(), 10);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(ports->itemText(n), QString("COM%1").arg(n + 1));
    EXPECT_TRUE(ports->itemText(8).startsWith("Simulated expander (pts/"));
    EXPECT_EQ(ports->currentIndex(), -1);
    EXPECT_EQ(ports->toolTip().toStdString(), "Выберите СОМ-Порт к которому подключён расширитель");
    EXPECT_EQ(find<QGroupBox>("portGroup")->title().toStdString(), "COM-Порт");
    EXPECT_EQ(find<QGroupBox>("codeGroup")->title().toStdString(), "Код доступа");

    auto* code = find<QLineEdit>("codeBox");
    auto* byDefault = find<QCheckBox>("defaultCode");
    EXPECT_EQ(byDefault->text().toStdString(), "По умолчанию");
    EXPECT_TRUE(byDefault->isChecked());
    EXPECT_FALSE(code->isEnabled());
    EXPECT_EQ(code->text(), "4725");
    EXPECT_EQ(code->echoMode(), QLineEdit::Password);
    EXPECT_EQ(code->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, code), '*');
    EXPECT_EQ(code->toolTip().toStdString(), "Наберите код доступа к расширителю (по умолчанию код - 4725)");
    test::clickButton(byDefault);
    EXPECT_TRUE(code->isEnabled());
    QTest::keyClicks(code, "19");
    EXPECT_EQ(code->text(), "19");
    QTest::keyClicks(code, "38");
    EXPECT_EQ(code->text(), "1938");
    test::clickButton(byDefault);
    EXPECT_FALSE(code->isEnabled());
    EXPECT_EQ(code->text(), "4725");

    auto* next = find<QPushButton>("stage1Next");
    EXPECT_FALSE(next->isEnabled());
    chooseSimulator();
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(find<QProgressBar>("stage1Progress")->isVisible());
}

TEST_F(CloneWizardTest, ACodeOfFewerThanFourDigitsAndAPortThatDoesNotOpenStopBeforeAnyExchange) {
    goToStage1();
    typeCode("12");
    chooseSimulator();
    test::clickButton(find<QPushButton>("stage1Next"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Код доступа должен быть четырехзначным!");
    EXPECT_EQ(messages.shown()[0].caption, kAppTitle);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);

    messages.clear();
    test::clickButton(find<QCheckBox>("defaultCode"));
    test::choose(find<QComboBox>("portBox"), 9);
    test::clickButton(find<QPushButton>("stage1Next"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              std::string("Невозможно открыть ttyUSB9! Возможно, ресурс используется другой программой.\n") +
                  test::kReasonMissingRu);
    EXPECT_EQ(messages.shown()[0].caption, "Ошибка");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);

    unit.settle();
    EXPECT_TRUE(unit.device().requests().empty());
    EXPECT_EQ(visibleTabs(), std::vector<QString>{"Этап 1"});
    EXPECT_TRUE(find<QPushButton>("stage1Next")->isEnabled());
}

TEST_F(CloneWizardTest, ClonesOneExpanderIntoAnotherThroughAFile) {
    programSource(0x12, 0x1234);
    const Bytes original = memory(0x78C0);
    goToStage1();
    typeCode("1234");
    chooseSimulator();
    test::clickButton(find<QPushButton>("stage1Next"));
    ASSERT_TRUE(messages.texts().empty());
    EXPECT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});
    EXPECT_EQ(find<QLabel>("stage1Status")->text().toStdString(), "Чтение настроек расширителя 1 завершено");
    EXPECT_TRUE(find<QPushButton>("stage2Next")->isEnabled());
    const CloneMemory blank = BuildBlankTemplate();
    EXPECT_EQ(memory(0x78C0), Bytes(blank.begin(), blank.begin() + 0x18C0));

    // Closing now would lose the image: the user is asked, and No keeps the window.
    messages.answer(MsgAnswer::No);
    EXPECT_FALSE(wizard->close());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "Вы уверены что хотите закрыть утилиту? Все собранные данные будут потеряны! ");
    EXPECT_EQ(messages.shown()[0].caption, "Подтверждение закрытия");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown()[0].defaultAnswer, MsgAnswer::No);
    EXPECT_TRUE(wizard->isVisible());
    messages.clear();

    EXPECT_EQ(find<QToolButton>("saveButton")->toolTip().toStdString(),
              "Сохранить считанные настройки в файл клонирования");
    EXPECT_EQ(find<QToolButton>("loadButton")->toolTip().toStdString(),
              "Загрузить считанные настройки из файла клонирования");
    // The name "dump" becomes dump.cln; a file of that name is replaced only when the user agrees.
    const auto file = dir.path() / "dump.cln";
    std::ofstream(file) << "older";
    savePath = QString::fromStdString((dir.path() / "dump").string());
    messages.answer(MsgAnswer::No);
    test::clickButton(find<QToolButton>("saveButton"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Файл " + file.string() + " уже существует. Заменить его?");
    EXPECT_EQ(messages.shown()[0].caption, "Подтверждение");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(messages.shown()[0].defaultAnswer, MsgAnswer::No);
    EXPECT_EQ(std::filesystem::file_size(file), 5u);
    messages.answer(MsgAnswer::Yes);
    test::clickButton(find<QToolButton>("saveButton"));
    EXPECT_EQ(std::filesystem::file_size(file), 32776u);
    // The dialog itself asked about a name it was given whole.
    messages.clear();
    savePath = QString::fromStdString(file.string());
    test::clickButton(find<QToolButton>("saveButton"));
    EXPECT_TRUE(messages.texts().empty());
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A damaged file changes nothing; the saved one loads.
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    text[1] = text[1] == '0' ? '1' : '0';
    const auto damaged = dir.path() / "damaged.cln";
    std::ofstream(damaged, std::ios::binary) << text;
    openPath = QString::fromStdString(damaged.string());
    test::clickButton(find<QToolButton>("loadButton"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Файл повреждён!!!");
    EXPECT_EQ(messages.shown()[0].caption, kAppTitle);
    EXPECT_TRUE(find<QPushButton>("stage2Next")->isEnabled());
    messages.clear();
    openPath = QString::fromStdString(file.string());
    test::clickButton(find<QToolButton>("loadButton"));
    EXPECT_TRUE(messages.texts().empty());

    connectBlankTarget(0x12);
    test::clickButton(find<QPushButton>("stage2Next"));
    ASSERT_TRUE(messages.texts().empty());
    EXPECT_EQ(visibleTabs(), std::vector<QString>{"Завершение работы"});
    EXPECT_EQ(find<QLabel>("stage2Status")->text().toStdString(),
              "Запись настроек в расширитель 2 завершена");
    EXPECT_EQ(find<QPlainTextEdit>("endText")->toPlainText().toStdString(),
              "Запись настроек в расширитель 2 завершена.\nДля выхода намите \"Выход\".");
    EXPECT_FALSE(find<QLabel>("endWarning")->isVisible());
    Bytes copy = original;
    for (std::size_t o = 0x800; o < 0x1600; ++o) copy[o] = 0xFF;
    EXPECT_EQ(memory(0x78C0), copy);
    EXPECT_EQ(unit.device().withState([](sim::ExpanderState& s) { return s.accessCode; }),
              makeAccessCode(0x1234));

    auto* exit = find<QPushButton>("exitButton");
    EXPECT_TRUE(exit->isEnabled());
    test::clickButton(exit);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CloneWizardTest, APortThatAppearsBeforeStageOneIsShownIsOffered) {
    simulatorAnnounced = false;
    wizard = std::make_unique<CloneWizard>(optionsWithPorts());
    wizard->show();
    simulatorAnnounced = true;
    goToStage1();
    auto* ports = find<QComboBox>("portBox");
    ASSERT_EQ(ports->count(), 10);
    EXPECT_TRUE(ports->itemText(8).startsWith("Simulated expander (pts/"));
}

TEST_F(CloneWizardTest, AFileOfAnotherKeyIsDamagedAndTheImageOfStageOneIsWritten) {
    programSource(0x41, 0x4725);
    const Bytes original = memory(0x8000);
    goToStage1();
    chooseSimulator();
    test::clickButton(find<QPushButton>("stage1Next"));
    ASSERT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});

    // The same settings, saved by a program with another key: the checksum holds, the content is noise.
    CloneKey otherKey = defaultCloneKey();
    otherKey.key = {0x0102, 0x0304, 0x0506, 0x0708};
    CloneImage foreign;
    for (std::uint32_t a = 0x6000; a < 0x8000; a += 64) {
        std::array<std::uint8_t, 64> block;
        std::copy_n(original.begin() + (a - 0x6000), 64, block.begin());
        if (a >= 0x6800 && a < 0x7600) block.fill(0xFF);
        foreign.storeBlock(a, block, otherKey);
    }
    const auto file = dir.path() / "foreign.cln";
    ASSERT_EQ(saveCloneFile(file.string(), foreign.bytes()), 0);
    CloneMemory checked;
    ASSERT_EQ(loadCloneFile(file.string(), checked), CloneFileStatus::Ok);

    openPath = QString::fromStdString(file.string());
    test::clickButton(find<QToolButton>("loadButton"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Файл повреждён!!!");
    EXPECT_EQ(messages.shown()[0].caption, kAppTitle);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(find<QPushButton>("stage2Next")->isEnabled());

    messages.clear();
    connectBlankTarget(0x41);
    test::clickButton(find<QPushButton>("stage2Next"));
    EXPECT_TRUE(messages.texts().empty());
    Bytes copy = original;
    for (std::size_t o = 0x800; o < 0x1600; ++o) copy[o] = 0xFF;
    EXPECT_EQ(memory(0x8000), copy);
}

TEST_F(CloneWizardTest, AClearingThatFailsStillLetsTheUserGoOnWithTheCompleteImage) {
    programSource(0x12, 0x4725);
    goToStage1();
    chooseSimulator();
    // The source falls silent once four blocks of it are cleared.
    bool silenced = false;
    QObject::connect(find<QProgressBar>("stage1Progress"), &QProgressBar::valueChanged, [&](int) {
        const auto frames = unit.device().requests();
        const auto writes = std::count_if(frames.begin(), frames.end(),
                                          [](const Bytes& f) { return f.size() > 2 && f[2] == 0x03; });
        if (writes >= 4 && !silenced) unit.device().injectFault(sim::Fault::Silence);
        silenced = silenced || writes >= 4;
    });
    messages.answer(MsgAnswer::Ok);
    messages.answer(MsgAnswer::Yes);
    test::clickButton(find<QPushButton>("stage1Next"));
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, "Нет ответа от расширителя");
    EXPECT_EQ(messages.shown()[1].text,
              "Настройки расширителя 1 считаны полностью, но его очистка не завершена.\r\nПерейти к этапу 2? "
              "(\"Нет\" - повторить этап 1, считанные настройки сохраняются.)");
    EXPECT_EQ(messages.shown()[1].caption, "Подтверждение");
    EXPECT_EQ(messages.shown()[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});
    EXPECT_TRUE(find<QPushButton>("stage2Next")->isEnabled());

    savePath = QString::fromStdString((dir.path() / "rescued.cln").string());
    test::clickButton(find<QToolButton>("saveButton"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "rescued.cln"));
}

TEST_F(CloneWizardTest, ATargetThatDoesNotConfirmItsNewCodeEndsWithAWarning) {
    programSource(0x12, 0x1234);
    goToStage1();
    typeCode("1234");
    chooseSimulator();
    test::clickButton(find<QPushButton>("stage1Next"));
    ASSERT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});

    connectBlankTarget(0x12);
    unit.device().clearRequests();
    // The target falls silent once the whole image is in it and read back: the blank check and the 99 blocks
    // in two parts each (looked at whenever the queue runs).
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto frames = unit.device().requests();
        const auto count = [&](std::uint8_t command) {
            return std::count_if(frames.begin(), frames.end(),
                                 [&](const Bytes& f) { return f.size() > 2 && f[2] == command; });
        };
        if (count(0x03) == 99 && count(0x01) == 1 + 2 * 99) unit.device().injectFault(sim::Fault::Silence);
    });
    watch.start(0);
    test::clickButton(find<QPushButton>("stage2Next"));
    EXPECT_EQ(visibleTabs(), std::vector<QString>{"Завершение работы"});
    const std::string warning =
        "Расширитель 2 не подтвердил смену кода доступа: новый код доступа может быть не установлен.\r\n"
        "Расширитель 2 не подтвердил перезапуск.";
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, warning);
    EXPECT_EQ(messages.shown()[0].caption, kAppTitle);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(find<QLabel>("endWarning")->isVisible());
    EXPECT_EQ(find<QLabel>("endWarning")->text(), QString::fromStdString(warning).replace("\r\n", "\n"));
}

// What stage 2 leaves in a blank target: the source's memory up to its top (the event log and what follows
// it up to 0x7600 as 0xFF), and above it the target as it was.
Bytes clonedInto(const Bytes& blankTarget, const Bytes& source, std::uint32_t top) {
    Bytes expected = blankTarget;
    for (std::size_t o = 0; o < top - 0x6000; ++o) expected[o] = o >= 0x800 && o < 0x1600 ? 0xFF : source[o];
    return expected;
}

// The settings memory an expander holds around one form of its identity block.
struct SourceForm {
    const char* name;
    std::uint8_t identity;
    std::uint16_t code;
    std::function<void(sim::ExpanderState&)> settings;
};

void fillPattern(sim::ExpanderState& s, std::uint8_t seed) {
    for (std::uint32_t a = 0x6000; a < 0x8000; ++a)
        s.memory.setRom(a, static_cast<std::uint8_t>(a * 11 + seed));
}

void putIdentityBlock(sim::ExpanderState& s, const IdentityBlock& block) {
    for (std::size_t k = 0; k < block.size(); ++k)
        s.memory.setRom(0x6000 + static_cast<std::uint32_t>(k), block[k]);
}

// The simulator as `vessari-sim` sets it up from its command line.
std::function<void(sim::ExpanderState&)> simulatorStartedWith(std::vector<std::string> args) {
    return [args](sim::ExpanderState& s) {
        const auto options = sim::parseSimOptions(args);
        ASSERT_TRUE(options);
        sim::applySimOptions(*options, s);
    };
}

// The identity block that Talvoro's programming writes into a central node on channel 9.
IdentityBlock programmedIdentity() {
    auto model = std::make_unique<SystemModel>();
    auto monitor = std::make_unique<MonitorState>();
    CRandomSequence random(3);
    NewSystemModel(*model, random, kDefaultSettingsFlags, *monitor);
    model->SystemCode = 0x5A;
    model->SystemCodeLow = 0x3C;
    SystemFlagsBits::ChannelCode::assign(model->SystemFlags, 9);
    model->ExpanderIdentity[0] = 0x12;
    return encodeExpanderIdentity(*model, 0);
}

std::vector<SourceForm> sourceForms() {
    return {
        {"the simulator of the README's steps, a system code on a cleared memory", 0x41, 0x1234,
         simulatorStartedWith({"--system-code", "12AB", "--access-code", "1234", "--identity", "41"})},
        {"the simulator cleared", 0x21, 0x4725, simulatorStartedWith({"--identity", "21"})},
        {"programmed by Talvoro", 0x12, 0x2580,
         [](sim::ExpanderState& s) {
             fillPattern(s, 3);
             putIdentityBlock(s, programmedIdentity());
         }},
        {"cleared by Talvoro", 0x62, 0x4725,
         [](sim::ExpanderState& s) {
             const BlankImage blank = BuildBlankImage(false);
             for (std::size_t o = 0; o < blank.size(); ++o)
                 s.memory.setRom(0x6000 + static_cast<std::uint32_t>(o), blank[o]);
         }},
        {"byte 4 a plain channel code", 0x31, 0x9870,
         [](sim::ExpanderState& s) {
             fillPattern(s, 5);
             putIdentityBlock(s, {0x3C, 0x5A, 0x21, 0x00, 0x07, 0x00, 0x01, 0x0F});
         }},
    };
}

TEST_F(CloneWizardTest, EveryFileSavedAfterStageOneLoadsAndCarriesTheSourceIntoTheTarget) {
    ASSERT_EQ(programmedIdentity()[4], 0x99);  // the form the programming really writes
    for (const SourceForm& form : sourceForms()) {
        SCOPED_TRACE(form.name);
        restartProgram();
        messages.clear();
        unit.device().withState([&](sim::ExpanderState& s) {
            s.memory.clearSettings();
            s.loggedIn = false;
            form.settings(s);
            s.setIdentity(form.identity);
            s.accessCode = makeAccessCode(form.code);
        });
        const Bytes source = memory(0x8000);

        runStage1(form.code);
        ASSERT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});
        ASSERT_TRUE(messages.texts().empty());
        const auto file = dir.path() / (std::to_string(form.identity) + ".cln");
        saveAs(file);
        load(file);
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_TRUE(find<QPushButton>("stage2Next")->isEnabled());

        connectBlankTarget(form.identity);
        const Bytes blankTarget = memory(0x8000);
        test::clickButton(find<QPushButton>("stage2Next"));
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_EQ(visibleTabs(), std::vector<QString>{"Завершение работы"});
        EXPECT_EQ(memory(0x8000), clonedInto(blankTarget, source, settingsMemoryEnd(form.identity)));
        EXPECT_EQ(unit.device().withState([](sim::ExpanderState& s) { return s.accessCode; }),
                  makeAccessCode(form.code));
    }
}

TEST_F(CloneWizardTest, AFileOfAnExpanderOfAnotherMemorySizeIsRefusedAndTheHeldImageIsWritten) {
    const std::string refusal =
        "Файл клонирования сделан с расширителя другого типа, чем расширитель 1: объём памяти настроек не "
        "совпадает. Файл не загружен, настройки в памяти утилиты не изменены.";
    // One run clones an expander of identity 0x12 (settings memory up to 0x78C0) into a file.
    programSource(0x12, 0x4725, 3);
    runStage1(0x4725);
    ASSERT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});
    const auto smallFile = dir.path() / "small.cln";
    saveAs(smallFile);

    // The next reads one of identity 0x41 (up to 0x8000): the small file would put noise above 0x78C0.
    restartProgram();
    programSource(0x41, 0x4725, 9);
    const Bytes large = memory(0x8000);
    runStage1(0x4725);
    ASSERT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});
    const auto largeFile = dir.path() / "large.cln";
    saveAs(largeFile);
    load(smallFile);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, refusal);
    EXPECT_EQ(messages.shown()[0].caption, kAppTitle);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(find<QPushButton>("stage2Next")->isEnabled());
    messages.clear();
    connectBlankTarget(0x41);
    Bytes blankTarget = memory(0x8000);
    test::clickButton(find<QPushButton>("stage2Next"));
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(memory(0x8000), clonedInto(blankTarget, large, 0x8000));

    // And the other way round: a run of a 0x12 expander refuses the large file and writes nothing above
    // 0x78C0.
    restartProgram();
    programSource(0x12, 0x4725, 5);
    const Bytes small = memory(0x8000);
    runStage1(0x4725);
    ASSERT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});
    load(largeFile);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{refusal});
    messages.clear();
    connectBlankTarget(0x12);
    blankTarget = memory(0x8000);
    test::clickButton(find<QPushButton>("stage2Next"));
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(memory(0x8000), clonedInto(blankTarget, small, 0x78C0));
}

// Source and target answer in request order, some answers late past the attempt's wait (up to the 1000 ms an
// answer may come), cut, or never heard: each stage ends on its next page with exactly a clean clone's
// memory, or with "no answer"; never on its next page with another block's bytes in the image or a write
// confirmed that the expander never heard.
TEST_F(CloneWizardTest, ACloneAnsweredLateInAPatternEndsWholeAndExactOrWithNoAnswer) {
    // Stage 1 asks for the login and the identity, then reads 128 blocks and the 72 kept blocks again, and
    // clears them, each read back in two parts before the next; stage 2 asks for the login, the identity and
    // the first block, then writes 128 blocks, each read back so. The fates from there fall on the writes
    // and the readings back in turn.
    constexpr std::size_t kBeforeReads = 2, kBeforeClearing = 2 + 128 + 2 * 72, kBeforeWrites = 3;
    enum class End { Done, NoAnswer, Either };
    const struct {
        const char* what;
        Fates source;
        End stage1;
        Fates target;
        End stage2;
    } cases[] = {
        {"a block's attempts 40 and 200 ms late, the next block 60 ms late",
         inTime(kBeforeReads, {lateBy(40), lateBy(200), lateBy(60)}),
         End::Done,
         {},
         End::Done},
        {"a clearing write answered 295 ms late then at once, a later write never heard",
         inTime(kBeforeClearing, {lateBy(295), {}, {}, kLost, {}, kLost}), End::Done,
         inTime(kBeforeWrites, {lateBy(295), {}, {}, kLost}), End::Done},
        {"eight reads in a row 300 ms late, eight writes in a row 500 ms late",
         inTime(kBeforeReads, Fates(8, lateBy(300))), End::Done, inTime(kBeforeWrites, Fates(8, lateBy(500))),
         End::Done},
        // A read's twenty attempts of 30 ms are over before the first answer comes.
        {"twenty-five reads in a row 1000 ms late",
         inTime(kBeforeReads, Fates(25, lateBy(1000))),
         End::NoAnswer,
         {},
         End::Done},
        {"twenty-five writes in a row 1000 ms late",
         {},
         End::Done,
         inTime(kBeforeWrites, Fates(25, lateBy(1000))),
         End::Either},
        {"a cut answer, then one 500 ms late, then a lost request",
         inTime(kBeforeReads, {cutAfter(10), lateBy(500), kLost, lateBy(400)}), End::Done,
         inTime(kBeforeWrites, {cutAfter(2), lateBy(700), kLost, lateBy(400)}), End::Done},
        {"lateness up to 600 ms, cuts, noise and losses mixed",
         inTime(kBeforeReads, mixedFates({7, 60, 3, 35, 600, {0x00, 0x11, 0x22}})), End::Either,
         inTime(kBeforeWrites, mixedFates({11, 60, 3, 35, 1000, {0x00, 0x11, 0x22}})), End::Either},
    };
    const auto ended = [this](End expected, const char* stage) {
        if (!messages.texts().empty()) {
            EXPECT_NE(expected, End::Done) << stage << ": " << messages.texts().front();
            EXPECT_EQ(messages.texts().front(), "Нет ответа от расширителя");
            return false;
        }
        EXPECT_NE(expected, End::NoAnswer) << stage;
        return true;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restartProgram();
        messages.clear();
        programSource(0x41, 0x4725, 9);
        const Bytes source = memory(0x8000);
        unit.device().withFaults(
            [&](sim::FaultPlan& f) { f.script.assign(c.source.begin(), c.source.end()); });
        runStage1(0x4725);
        const bool played1 = takeScript().empty();
        if (!ended(c.stage1, "stage 1")) {
            EXPECT_EQ(visibleTabs(), std::vector<QString>{"Этап 1"});
            EXPECT_FALSE(find<QLabel>("stage1Status")->text().endsWith("завершено"));
            continue;
        }
        EXPECT_TRUE(played1) << "the pattern fell on stage 1";
        ASSERT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});
        const CloneMemory blank = BuildBlankTemplate();
        EXPECT_EQ(memory(0x8000), Bytes(blank.begin(), blank.end()));

        connectBlankTarget(0x41);
        const Bytes blankTarget = memory(0x8000);
        unit.device().withFaults(
            [&](sim::FaultPlan& f) { f.script.assign(c.target.begin(), c.target.end()); });
        test::clickButton(find<QPushButton>("stage2Next"));
        const bool played2 = takeScript().empty();
        if (!ended(c.stage2, "stage 2")) {
            EXPECT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});
            EXPECT_TRUE(find<QPushButton>("stage2Next")->isEnabled());
            continue;
        }
        EXPECT_TRUE(played2) << "the pattern fell on stage 2";
        EXPECT_EQ(visibleTabs(), std::vector<QString>{"Завершение работы"});
        EXPECT_EQ(memory(0x8000), clonedInto(blankTarget, source, 0x8000));
    }
}

// A source (or a relay on its line) that sends every answer twice, 100 to 300 ms apart: counting takes the
// second for the next request's answer, so the first reading holds other blocks' bytes (0x7B00 the FF of
// its neighbours). The proving readings take only their own answers: the source is cleared once the image
// is its own, and the target gets exactly the source's settings.
TEST_F(CloneWizardTest, ASourceThatSendsEveryAnswerTwiceIsClearedOnlyOnceItsImageIsItsOwn) {
    programSource(0x41, 0x4725, 9);
    unit.device().withState([](sim::ExpanderState& s) {
        for (std::uint32_t a = 0x7A00; a < 0x7B80; ++a) s.memory.setRom(a, 0xFF);
        for (std::uint32_t a = 0x7B01; a < 0x7B40; ++a) s.memory.setRom(a, 0x00);
    });
    const Bytes source = memory(0x8000);
    Fates fates = inTime(2);
    for (std::uint32_t k = 0; k < 5000; ++k) fates.push_back(sentTwice(100 + k * 37 % 201));
    unit.device().withFaults([&](sim::FaultPlan& f) { f.script.assign(fates.begin(), fates.end()); });
    runStage1(0x4725);
    test::PictureOnFailure picture(*wizard, "answers-sent-twice");
    EXPECT_TRUE(messages.shown().empty()) << testing::PrintToString(messages.texts());
    ASSERT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});
    const CloneMemory blank = BuildBlankTemplate();
    EXPECT_EQ(memory(0x8000), Bytes(blank.begin(), blank.end()));

    unit.device().withFaults([](sim::FaultPlan& f) { f.script.clear(); });
    connectBlankTarget(0x41);
    const Bytes blankTarget = memory(0x8000);
    test::clickButton(find<QPushButton>("stage2Next"));
    EXPECT_EQ(visibleTabs(), std::vector<QString>{"Завершение работы"});
    EXPECT_EQ(memory(0x8000), clonedInto(blankTarget, source, 0x8000));
}

// Source and target that send every other answer twice, 100 to 300 ms apart, through both stages: each block
// written is read back by proving readings, so a repeat taken for a write's answer costs a reading, never
// the stage. The clone ends on the last page, the source blank and the target exactly the source.
TEST_F(CloneWizardTest, AnExpanderThatRepeatsAnswersLaterIsClonedWholeAndExact) {
    programSource(0x41, 0x4725, 9);
    const Bytes source = memory(0x8000);
    const auto repeating = [] {
        Fates fates = inTime(2);
        for (std::uint32_t k = 0; k < 5000; ++k)
            fates.push_back(k % 2 == 0 ? sentTwice(100 + k * 53 % 201) : sim::AnswerFate{});
        return fates;
    };
    const Fates fates = repeating();
    unit.device().withFaults([&](sim::FaultPlan& f) { f.script.assign(fates.begin(), fates.end()); });
    runStage1(0x4725);
    test::PictureOnFailure picture(*wizard, "answers-repeated");
    EXPECT_TRUE(messages.shown().empty()) << testing::PrintToString(messages.texts());
    ASSERT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});
    const CloneMemory blank = BuildBlankTemplate();
    EXPECT_EQ(memory(0x8000), Bytes(blank.begin(), blank.end()));

    connectBlankTarget(0x41);
    const Bytes blankTarget = memory(0x8000);
    unit.device().withFaults([&](sim::FaultPlan& f) { f.script.assign(fates.begin(), fates.end()); });
    test::clickButton(find<QPushButton>("stage2Next"));
    EXPECT_TRUE(messages.shown().empty()) << testing::PrintToString(messages.texts());
    EXPECT_EQ(visibleTabs(), std::vector<QString>{"Завершение работы"});
    EXPECT_EQ(memory(0x8000), clonedInto(blankTarget, source, 0x8000));
}

// The clearing write of 0x6040 never heard, and the answer to the write before it sent again in its place:
// the repeat passes for the write's answer, but the block reads back as it was, so it is written again. The
// source never reaches stage 2 with its bytes.
TEST_F(CloneWizardTest, AClearingNeverHeardIsWrittenAgainBeforeStageTwo) {
    for (const std::uint32_t again : {120u, 150u, 200u}) {
        SCOPED_TRACE(again);
        restartProgram();
        messages.clear();
        programSource(0x12, 0x4725, 4);
        unit.device().withState([](sim::ExpanderState& s) {
            for (std::uint32_t a = 0x6040; a < 0x6044; ++a) s.memory.setRom(a, 0x5A);
        });
        // The fates fall on the login and the writes: 0x6000's answered twice, 0x6040's never heard.
        unit.device().withFaults([&](sim::FaultPlan& f) {
            f.script = {{}, sentTwice(again), kLost};
            f.scriptTakes = [](std::span<const std::uint8_t> r) {
                return r.size() > 2 && r[2] != 0x00 && r[2] != 0x01;
            };
        });
        runStage1(0x4725);
        EXPECT_TRUE(takeScript().empty());
        unit.device().withFaults([](sim::FaultPlan& f) { f.scriptTakes = nullptr; });
        EXPECT_TRUE(messages.texts().empty()) << testing::PrintToString(messages.texts());
        EXPECT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});
        const CloneMemory blank = BuildBlankTemplate();
        EXPECT_EQ(memory(0x78C0), Bytes(blank.begin(), blank.begin() + 0x18C0));
    }
}

// A cut answer leaves the line out of step: the next request waits until no answer owed can come (a second
// after the last byte). Meanwhile the window runs its queue: its timers fire, and a close request is refused
// as during any running stage; the stage then goes on to its end.
TEST_F(CloneWizardTest, WhileAnAnswerOwedIsWaitedForTheWindowRunsItsEventsAndStaysOpen) {
    programSource(0x41, 0x4725, 9);
    // The login and the identity; the first block's first answer cut, its second whole; then the next block.
    unit.device().withFaults([](sim::FaultPlan& f) { f.script = {{}, {}, cutAfter(10), {}}; });
    constexpr std::size_t kBeforeWait = 4;  // requests the device has got when the wait begins
    struct Look {
        std::uint64_t at;
        std::size_t requests;
    };
    std::vector<Look> looks;
    std::optional<std::uint64_t> waitSeenAt;
    std::optional<bool> closed;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const Look look{clock.now(), unit.device().requests().size()};
        looks.push_back(look);
        if (look.requests != kBeforeWait) return;
        if (!waitSeenAt) waitSeenAt = look.at;
        // Half a second into the wait a person closes the window.
        if (!closed && look.at >= *waitSeenAt + 500) closed = wizard->close();
    });
    timer.start(0);
    runStage1(0x4725);
    timer.stop();
    test::PictureOnFailure picture(*wizard, "after-the-wait");

    ASSERT_TRUE(closed.has_value()) << "no look half a second into the wait";
    EXPECT_FALSE(*closed);
    EXPECT_TRUE(wizard->isVisible());
    // The timer ran all through the wait, never more than a tenth of a second of virtual time apart, while no
    // request went out.
    std::vector<std::uint64_t> during;
    for (const Look& l : looks)
        if (l.requests == kBeforeWait) during.push_back(l.at);
    ASSERT_FALSE(during.empty());
    EXPECT_GE(during.back() - during.front(), 900u);
    for (std::size_t k = 1; k < during.size(); ++k) EXPECT_LE(during[k] - during[k - 1], 100u) << k;
    // No question was asked and the stage ended as it does without the cut.
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});
    EXPECT_EQ(find<QLabel>("stage1Status")->text().toStdString(), "Чтение настроек расширителя 1 завершено");
    const CloneMemory blank = BuildBlankTemplate();
    EXPECT_EQ(memory(0x8000), Bytes(blank.begin(), blank.end()));
}

TEST_F(CloneWizardTest, ReturnInTheReplaceQuestionKeepsTheFile) {
    QtMessageService real;
    restartProgram(&real);
    programSource(0x12, 0x4725);
    runStage1(0x4725);
    ASSERT_EQ(visibleTabs(), std::vector<QString>{"Этап 2"});

    const auto file = dir.path() / "dump.cln";
    std::ofstream(file) << "older";
    QString asked;
    QTimer::singleShot(0, wizard.get(), [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) asked = label->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    saveAs(dir.path() / "dump");
    ASSERT_FALSE(asked.isEmpty()) << "no question was shown";
    EXPECT_EQ(asked.toStdString(), "Файл " + file.string() + " уже существует. Заменить его?");
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older");
}

}  // namespace
}  // namespace vessari
