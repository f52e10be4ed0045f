#pragma once
// One QApplication for a whole test binary, on the offscreen platform so that no
// display is needed.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace bowmend::test {

template <typename TApplication = QApplication>
class TQtTestApplication : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        FApplication = std::make_unique<TApplication>(FArgc, FArgv);
    }
    void TearDown() override { FApplication.reset(); }

private:
    int FArgc = 1;
    char FName[16] = "bowmend-tests";
    char* FArgv[2] = {FName, nullptr};
    std::unique_ptr<TApplication> FApplication;
};

}  // namespace bowmend::test
