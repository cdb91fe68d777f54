#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <optional>
#include <type_traits>

namespace testing_detail {

template <typename T>
QCoro::Task<> runInto(QCoro::Task<T> task, std::optional<T>* out, std::exception_ptr* error, bool* done,
                      QEventLoop* loop)
{
    try {
        out->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<> runVoid(QCoro::Task<> task, std::exception_ptr* error, bool* done, QEventLoop* loop)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline void spin(QEventLoop& loop, const bool& done, int limitMs)
{
    if (done)
        return;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [] { qFatal("await: the task did not finish in time"); });
    limit.start(limitMs);
    loop.exec();
}

} // namespace testing_detail

// Runs the event loop until the task finishes; answers its value or rethrows its exception (QCoro::waitFor
// would wait forever on a task that throws). A task that never finishes ends the test program.
template <typename T> T await(QCoro::Task<T> task, int limitMs = 20000)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto runner = testing_detail::runVoid(std::move(task), &error, &done, &loop);
        testing_detail::spin(loop, done, limitMs);
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> out;
        auto runner = testing_detail::runInto(std::move(task), &out, &error, &done, &loop);
        testing_detail::spin(loop, done, limitMs);
        if (error)
            std::rethrow_exception(error);
        return std::move(*out);
    }
}
