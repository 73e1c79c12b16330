// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window runtime's shared state: the services, the count of loaded windows that ends
// the program, and the guard that turns an untrapped error into a box and an exit.

#include <exception>
#include <utility>
#include <QString>

#include "app/Services.h"

namespace vellori {

inline const QString applicationTitle = QStringLiteral("Vellori");
inline constexpr int versionMajor = 1;
inline constexpr int versionMinor = 1;
inline constexpr int versionRevision = 1;

class Runtime {
public:
    explicit Runtime(Services services) : services_(services) {}
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Services& services() { return services_; }

    // Runs one event handler. An error escaping it is untrapped: reported, then the end.
    template <class Handler>
    void guard(Handler&& handler) noexcept
    {
        if (ended_)
            return;
        try {
            handler();
        } catch (const std::exception& error) {
            untrappedError(QString::fromUtf8(error.what()));
        } catch (...) {
            untrappedError(QStringLiteral("Unexpected error"));
        }
    }

    // A slot that runs `handler` inside the guard, for a control's event.
    template <class Handler>
    auto guarded(Handler handler)
    {
        return [this, handler = std::move(handler)] { guard(handler); };
    }

    void untrappedError(const QString& message);
    bool hasEnded() const { return ended_; }

    // Bookkeeping of the forms; the program ends once the outermost unload leaves none.
    void formLoaded() { ++loadedForms_; }
    void beginUnload() { ++unloadDepth_; }
    void endUnload(bool formWasUnloaded);
    int loadedForms() const { return loadedForms_; }

private:
    void end(int status);

    Services services_;
    int loadedForms_ = 0;
    int unloadDepth_ = 0;
    bool ended_ = false;
};

} // namespace vellori
