// A fixture for Wavrek's window: its own settings store, secret store, log directory and a simulated
// expander the port box lists, on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QtTest/QTest>

#include <unistd.h>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/qt/secret_store.h"
#include "platform/qt/user_settings.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/support/hang_guard.h"
#include "tests/support/person_input.h"
#include "tests/support/picture_on_failure.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/secret_waits.h"
#include "tests/support/temp_dir.h"
#include "utilities/analyzer/ui/tform1.h"

namespace vessari::test {

// The login the worker sends for the code 1234.
inline const std::vector<std::uint8_t> kLogin1234{0xDA, 0x04, 0x07, 0x12, 0x34, 0xA5, 0x5A, 0x00};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.ok());
        settings->clear();
        settings->sync();
        placement->clear();
        placement->sync();
        test::removeSecret(secrets, "Code");
    }
    void TearDown() override { test::removeSecret(secrets, "Code"); }

    // The settings a test starts from; Lng set so no language dialog is asked.
    void store(const QString& name, const QVariant& value) {
        settings->setValue(name, value);
        settings->sync();
    }

    // Whether the session's secret service answers: a probe stored and taken away again.
    bool secretServiceAnswers() {
        return test::writeSecret(secrets, "Probe", "answers") && test::removeSecret(secrets, "Probe");
    }

    std::string simName() const { return sim.portPath().substr(5); }  // "/dev/pts/N" -> "pts/N"

    std::unique_ptr<TForm1> makeForm(std::vector<std::string> args = {}) {
        TForm1::Options o;
        o.clock = &clock;
        o.messages = messageService;
        o.settings = settings.get();
        o.placement = placement.get();
        o.secrets = secretStore;
        o.enumeratePorts = [this](std::vector<SerialPortInfo>& ports) {
            SerialPortInfo info;
            info.devicePath = sim.portPath();
            info.friendlyName = "Vessari simulated expander (" + simName() + ")";
            ports.push_back(info);
            ports.push_back({"/dev/ttyUSB99", "ttyUSB99", "Unplugged adapter (ttyUSB99)", true, ""});
        };
        o.arguments = std::move(args);
        o.logDir = logs.path();
        auto form = std::make_unique<TForm1>(o);
        form->show();
        forms.emplace_back(form.get());
        return form;
    }

    // Runs the window's events until the condition holds (see waitOnVirtualTime). Until a window has the
    // keyring's answer to its read of the code its worker idles, and the idle loop moves the virtual clock
    // as fast as the machine runs it: that wait is measured in real time, against a hang only, and the
    // worker's time starts after it.
    ::testing::AssertionResult waitUntil(const std::function<bool()>& condition) {
        for (const QPointer<TForm1>& form : forms) {
            if (!test::waitUntil([&] { return !form || !form->codeReading(); },
                                 "the keyring's answer to the window's read of the code"))
                return ::testing::AssertionFailure() << "the keyring never answered the window";
        }
        return waitOnVirtualTime(clock, condition, 60'000, [] { QApplication::processEvents(); });
    }

    template <class T>
    static T* find(QWidget& form, const QString& name) {
        auto* w = form.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    std::vector<std::vector<std::uint8_t>> wire() {
        sim.settle();
        return sim.device().requests();
    }
    bool sent(const std::vector<std::uint8_t>& frame) {
        const auto w = wire();
        return std::find(w.begin(), w.end(), frame) != w.end();
    }

    VirtualClock clock;
    sim::SimulatedExpander sim{clock};
    ScriptedMessages messages;
    MessageService* messageService = &messages;
    TempDir logs;
    std::unique_ptr<QSettings> settings = openUserSettings("Quendal");
    std::unique_ptr<QSettings> placement = openUserSettings("Wavrek");
    // A service name of this test process alone: test processes share the session's keyring.
    KeychainSecretStore secrets{QString("Vessari test Quendal %1").arg(::getpid())};
    SecretStore* secretStore = &secrets;  // where the window keeps its code
    std::vector<QPointer<TForm1>> forms;  // every window made, to wait for its keyring
};

}  // namespace vessari::test
