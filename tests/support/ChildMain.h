#pragma once

#include <QStringList>

// A test that needs another process (one it can kill at any moment, say) runs its own executable again with
// "--child=<name>" and the child's arguments; the shared main hands such a run to the child registered under
// that name instead of running the tests.
using ChildEntry = int (*)(const QStringList& args);

struct ChildRegistration
{
    ChildRegistration(const char* name, ChildEntry entry);
};

// Defines the entry of a child program: HEALTH_CHILD_MAIN(saver) { ... return 0; }, with `args` in scope.
#define HEALTH_CHILD_MAIN(name)                                                                                        \
    static int name##_childMain(const QStringList& args);                                                              \
    static const ChildRegistration name##_childRegistration(#name, &name##_childMain);                                 \
    static int name##_childMain([[maybe_unused]] const QStringList& args)

// The arguments that start the child `name` in this executable, followed by its own.
QStringList childArguments(const char* name, const QStringList& args);

// Runs the child that argv asks for and answers its exit code, or -1 when argv asks for none.
int runChildIfAsked(int argc, char** argv);
