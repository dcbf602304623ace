#pragma once

#include "device/HidrawNodes.h"

#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

// Nodes for the hidapi transport over the fake hidapi: every node is a hidraw
// node unless told otherwise, and its input is a pipe whose write end the test
// holds (closing it is the hang-up of a pulled keyboard).
class FakeHidrawNodes : public HidrawNodes {
public:
    struct Node {
        HidOpenStatus check = HidOpenStatus::Opened;
        HidOpenStatus whyNotOpened = HidOpenStatus::PermissionDenied;
        int unsettledQueries = 0; // Settled answers false this many times
        std::vector<uint8_t> descriptor;
    };

    ~FakeHidrawNodes() override
    {
        for (const auto& [node, fd] : writers_)
            ::close(fd);
    }

    void Set(const std::string& node, Node settings)
    {
        std::lock_guard lock(mutex_);
        nodes_[node] = std::move(settings);
    }
    // The write end of the input of the last open of node, or -1.
    int InputWriter(const std::string& node) const
    {
        std::lock_guard lock(mutex_);
        const auto found = writers_.find(node);
        return found != writers_.end() ? found->second : -1;
    }
    void HangUp(const std::string& node)
    {
        std::lock_guard lock(mutex_);
        if (const auto found = writers_.find(node); found != writers_.end()) {
            ::close(found->second);
            writers_.erase(found);
        }
    }
    int InputOpens(const std::string& node) const
    {
        std::lock_guard lock(mutex_);
        const auto found = inputOpens_.find(node);
        return found != inputOpens_.end() ? found->second : 0;
    }

    HidOpenStatus Check(const std::string& node) const override { return Settings(node).check; }
    HidOpenStatus WhyNotOpened(const std::string& node) const override { return Settings(node).whyNotOpened; }
    bool Settled(const std::string& node) const override
    {
        std::lock_guard lock(mutex_);
        int& left = nodes_[node].unsettledQueries;
        if (left == 0)
            return true;
        if (left > 0)
            --left;
        return false; // below 0: never
    }
    std::vector<uint8_t> ReportDescriptor(const std::string& node) const override
    {
        return Settings(node).descriptor;
    }
    int OpenInput(const std::string& node) const override
    {
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
            return -1;
        std::lock_guard lock(mutex_);
        if (const auto found = writers_.find(node); found != writers_.end())
            ::close(found->second);
        writers_[node] = ends[1];
        ++inputOpens_[node];
        return ends[0];
    }

private:
    Node Settings(const std::string& node) const
    {
        std::lock_guard lock(mutex_);
        const auto found = nodes_.find(node);
        return found != nodes_.end() ? found->second : Node{};
    }

    mutable std::mutex mutex_;
    mutable std::map<std::string, Node> nodes_;
    mutable std::map<std::string, int> writers_;
    mutable std::map<std::string, int> inputOpens_;
};
