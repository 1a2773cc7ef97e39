#pragma once

#include <functional>
#include <utility>

// An event whose assignment matters to its owner: it reads and calls like a std::function
// (`if (OnX) OnX(...)`, `OnX = handler`, `OnX = nullptr`), and every assignment tells the owner
// whether a handler is now set.
template <class Signature> class TZaptoEvent;

template <class R, class... Args> class TZaptoEvent<R(Args...)> final
{
public:
    using Handler = std::function<R(Args...)>;

    TZaptoEvent() = default;
    TZaptoEvent(const TZaptoEvent &) = delete;
    TZaptoEvent &operator=(const TZaptoEvent &) = delete;

    TZaptoEvent &operator=(Handler PHandler)
    {
        FHandler = std::move(PHandler);
        if (FOnAssigned)
            FOnAssigned(static_cast<bool>(FHandler));
        return *this;
    }
    TZaptoEvent &operator=(std::nullptr_t) { return *this = Handler(); }

    explicit operator bool() const { return static_cast<bool>(FHandler); }
    R operator()(Args... PArgs) const { return FHandler(std::forward<Args>(PArgs)...); }

    // Set once by the owner; told whether a handler is assigned after each assignment.
    void SetOnAssigned(std::function<void(bool Assigned)> POnAssigned)
    {
        FOnAssigned = std::move(POnAssigned);
    }

private:
    Handler FHandler;
    std::function<void(bool Assigned)> FOnAssigned;
};
