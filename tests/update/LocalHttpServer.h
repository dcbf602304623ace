#pragma once

#include "support/Subprocess.h"

#include <string>

// The test server (http_test_server.py) serving `folder` on 127.0.0.1; over
// TLS with the test certificate (trusted by nobody) when `tls` is set.
class LocalHttpServer {
public:
    explicit LocalHttpServer(const std::string& folder, bool tls = false)
        : process_("/usr/bin/python3", tls ? std::vector<std::string>{"-u", ORVA_UPDATE_TEST_SERVER, folder,
                                                                      ORVA_UPDATE_TEST_CERT, ORVA_UPDATE_TEST_KEY}
                                           : std::vector<std::string>{"-u", ORVA_UPDATE_TEST_SERVER, folder}),
          scheme_(tls ? "https" : "http")
    {
        if (process_.WaitForOutput("\n", std::chrono::seconds(10)))
            port_ = std::stoi(process_.Output());
    }
    bool Running() const { return port_ > 0; }
    std::string Url(const std::string& path) const
    {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    Subprocess process_;
    std::string scheme_;
    int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
int UnusedPort();
