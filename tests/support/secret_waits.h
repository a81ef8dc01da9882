// Waiting in a test for the secret store's answer, bounded in real time only against a hang.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <optional>

#include "platform/qt/secret_store.h"
#include "tests/support/hang_guard.h"

namespace vessari::test {

namespace secret_waits_detail {

template <class T, class Start>
std::optional<T> await(Start start, const char* what) {
    QObject context;
    std::optional<T> answer;
    // What comes late goes nowhere: the context is gone by then.
    start(&context, [&answer](T value, SecretStore::Arrival) { answer = std::move(value); });
    if (!waitUntil([&] { return answer.has_value(); }, what)) return std::nullopt;
    // The store's jobs and timers that have ended go now, not at the leak check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return answer;
}

}  // namespace secret_waits_detail

inline std::optional<QByteArray> readSecret(SecretStore& store, const QString& key) {
    return secret_waits_detail::await<std::optional<QByteArray>>(
               [&](QObject* context, auto done) { store.read(key, context, done); },
               "the secret store's read")
        .value_or(std::nullopt);
}

inline bool writeSecret(SecretStore& store, const QString& key, const QByteArray& secret) {
    return secret_waits_detail::await<bool>(
               [&](QObject* context, auto done) {
                   store.write(
                       key, secret, context,
                       [done](const SecretStore::Outcome& o, SecretStore::Arrival a) { done(o.ok(), a); });
               },
               "the secret store's write")
        .value_or(false);
}

inline bool removeSecret(SecretStore& store, const QString& key) {
    return secret_waits_detail::await<bool>(
               [&](QObject* context, auto done) {
                   store.remove(key, context, [done](const SecretStore::Outcome& o, SecretStore::Arrival a) {
                       done(o.ok(), a);
                   });
               },
               "the secret store's removal")
        .value_or(false);
}

}  // namespace vessari::test
