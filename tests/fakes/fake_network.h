#pragma once
// An in-memory network the tests drive by hand: a connection whose peer is the test (deliver
// bytes, fail, report states, complete sends when told) and listeners that accept on demand.
// Everything is synchronous: a receive that can be satisfied from delivered bytes completes at
// once, inside receive() or deliver().
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/platform/network.h"

namespace tidewell::testing {

class FakeConnection : public Connection {
public:
    struct Send {
        Bytes bytes;
        SendCompletion completion;
    };

    void setStateHandler(StateHandler handler) override { stateHandler_ = std::move(handler); }
    void start() override { ++starts; }

    void receive(std::size_t count, ReceiveCompletion completion) override {
        ++receives;
        wanted_ = count;
        receiveCompletion_ = std::move(completion);
        satisfy();
    }

    void send(Bytes bytes, SendCompletion completion) override {
        sends.push_back({std::move(bytes), std::move(completion)});
        if (autoComplete) completeSends(1);
    }

    void cancel() override { ++cancels; }
    void finish() override {
        ++finishes;
        sendsWhenFinished = sends.size();
    }
    void readArrived() override {
        ++readArrivals;
        satisfy();
    }
    std::string remoteAddress() const override { return address; }

    // --- driven by the test ---

    // Bytes from the peer that have arrived but are not read until readArrived() (or the next
    // receive) asks for them, as while the main thread was held up.
    void arrive(const Bytes& bytes) { inbound_.insert(inbound_.end(), bytes.begin(), bytes.end()); }

    // Reports a state to the handler set by the connection's owner.
    void report(State state, std::optional<NetworkError> error = std::nullopt) {
        if (stateHandler_) stateHandler_(state, error);
    }
    void becomeReady() { report(State::ready); }

    // Bytes from the peer; completes the outstanding receive when enough are there.
    void deliver(const Bytes& bytes) {
        inbound_.insert(inbound_.end(), bytes.begin(), bytes.end());
        satisfy();
    }

    // Completes the outstanding receive with exactly these bytes and this error.
    void completeReceive(Bytes bytes, std::optional<NetworkError> error) {
        if (!receiveCompletion_) return;
        auto completion = std::exchange(receiveCompletion_, nullptr);
        completion(std::move(bytes), error);
    }
    // The peer closed: the outstanding receive gets what is buffered, without an error.
    void endOfStream() {
        Bytes rest(inbound_.begin(), inbound_.end());
        inbound_.clear();
        completeReceive(std::move(rest), std::nullopt);
    }

    // Completes the oldest `count` unfinished sends, with `error` if given.
    void completeSends(std::size_t count, std::optional<NetworkError> error = std::nullopt) {
        for (std::size_t i = 0; i < count && completed_ < sends.size(); ++i) {
            auto completion = std::exchange(sends[completed_++].completion, nullptr);
            if (completion) completion(error);
        }
    }
    void completeAllSends() { completeSends(sends.size()); }

    bool receiving() const { return static_cast<bool>(receiveCompletion_); }
    std::size_t wanted() const { return wanted_; }
    std::size_t unfinishedSends() const { return sends.size() - completed_; }
    bool hasStateHandler() const { return static_cast<bool>(stateHandler_); }

    int starts = 0;
    int receives = 0;
    int cancels = 0;
    int finishes = 0;
    std::size_t sendsWhenFinished = 0;
    int readArrivals = 0;
    std::string address = "192.0.2.10";
    bool autoComplete = false;
    std::vector<Send> sends;

private:
    void satisfy() {
        if (!receiveCompletion_ || inbound_.size() < wanted_) return;
        Bytes chunk(inbound_.begin(), inbound_.begin() + static_cast<std::ptrdiff_t>(wanted_));
        inbound_.erase(inbound_.begin(), inbound_.begin() + static_cast<std::ptrdiff_t>(wanted_));
        completeReceive(std::move(chunk), std::nullopt);
    }

    StateHandler stateHandler_;
    ReceiveCompletion receiveCompletion_;
    std::size_t wanted_ = 0;
    std::deque<std::uint8_t> inbound_;
    std::size_t completed_ = 0;
};

class FakeListener : public Listener {
public:
    explicit FakeListener(ListenerParameters parameters) : parameters(std::move(parameters)) {}

    void setStateHandler(StateHandler handler) override { stateHandler_ = std::move(handler); }
    void setNewConnectionHandler(ConnectionHandler handler) override {
        connectionHandler_ = std::move(handler);
    }
    void start() override { ++starts; }
    void cancel() override { ++cancels; }

    // --- driven by the test ---

    // Ready on the given port, or on the requested one when that was not 0.
    void becomeReady(std::uint16_t chosen = 49'152) {
        report({State::ready, parameters.port != 0 ? parameters.port : chosen, {}});
    }
    void fail(std::string error) { report({State::failed, std::nullopt, std::move(error)}); }
    void report(const Event& event) {
        if (stateHandler_) stateHandler_(event);
    }
    // A device connects from this address; returns the connection handed to the owner.
    std::shared_ptr<FakeConnection> connect(const std::string& from = "192.0.2.10") {
        auto connection = std::make_shared<FakeConnection>();
        connection->address = from;
        accepted.push_back(connection);
        if (connectionHandler_) connectionHandler_(connection);
        return connection;
    }

    ListenerParameters parameters;
    int starts = 0;
    int cancels = 0;
    std::vector<std::shared_ptr<FakeConnection>> accepted;

private:
    StateHandler stateHandler_;
    ConnectionHandler connectionHandler_;
};

class FakeNetwork : public Network {
public:
    std::shared_ptr<Listener> listen(const ListenerParameters& parameters) override {
        if (failCreate) throw ListenerError(*failCreate);
        auto listener = std::make_shared<FakeListener>(parameters);
        listeners.push_back(listener);
        return listener;
    }

    // The newest listener opened on `port` (0 for system-chosen ones), or null.
    std::shared_ptr<FakeListener> listenerOn(std::uint16_t port) const {
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
            if ((*it)->parameters.port == port) return *it;
        }
        return nullptr;
    }

    std::optional<std::string> failCreate;  // listen() throws this text when set
    std::vector<std::shared_ptr<FakeListener>> listeners;
};

}  // namespace tidewell::testing
