// XvfbFixture.h: a gtest fixture with a private Xvfb (DISPLAY set to it) and an XTestClient.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "XTestClient.h"
#include "XvfbServer.h"

namespace twtest {

// Each test gets its own server (ctest runs each discovered test in its own process):
//   class MyTest : public twtest::XvfbTest {};
//   TEST_F(MyTest, Foo) { twtest::Recorder r(display(), 0, 0, 100, 100); ... x().click(); }
class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<XvfbServer>();
        server_->setAsDisplay();
        client_ = std::make_unique<XTestClient>(server_->display());
    }
    void TearDown() override {
        client_.reset();
        server_.reset();
    }

    XvfbServer& server() { return *server_; }
    XTestClient& x() { return *client_; }
    std::string display() const { return server_->display(); }

private:
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<XTestClient> client_;
};

} // namespace twtest
