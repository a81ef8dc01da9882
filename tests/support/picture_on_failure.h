// A picture of a window kept for a look only when a check failed while it was shown, in the test's own
// folder.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include <filesystem>
#include <iostream>
#include <string>

namespace vessari::test {

// The folder of the running test for what it keeps after a failure: under the temporary folder the test
// main gives the process, which it leaves in place when anything is in it.
inline std::filesystem::path keptFilesFolder() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    for (char& c : name)
        if (c == '/') c = '-';  // parameterised names
    return std::filesystem::temp_directory_path() / name;
}

// Saves `window` as <name>.png when the checks between its making and its end failed; says where.
class PictureOnFailure {
public:
    PictureOnFailure(QWidget& window, QString name)
        : m_window(window), m_name(std::move(name)), m_before(failures()) {}
    ~PictureOnFailure() {
        if (failures() == m_before) return;
        const std::filesystem::path folder = keptFilesFolder();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::filesystem::path file = folder / (m_name.toStdString() + ".png");
        if (m_window.grab().save(QString::fromStdString(file.string())))
            std::cout << "[ picture  ] " << file.string() << std::endl;
    }
    PictureOnFailure(const PictureOnFailure&) = delete;
    PictureOnFailure& operator=(const PictureOnFailure&) = delete;

private:
    static int failures() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        if (!info) return 0;
        const ::testing::TestResult* result = info->result();
        int count = 0;
        for (int i = 0; i < result->total_part_count(); ++i) count += result->GetTestPartResult(i).failed();
        return count;
    }

    QWidget& m_window;
    QString m_name;
    int m_before;
};

}  // namespace vessari::test
