// A value the browser loads for what is selected or previewed: the value (absent until it
// arrives), whether it is loading, and the task loading it, replaced or reset in one call.
// The views are told of each change of the value and of the flag.
#pragma once

#include "async/Spawn.h"

#include <functional>
#include <optional>
#include <utility>

template <typename Value> class LoadableValue {
public:
    LoadableValue(std::function<void()> valueChanged, std::function<void()> loadingChanged)
        : valueChanged_(std::move(valueChanged)), loadingChanged_(std::move(loadingChanged)) {}
    LoadableValue(const LoadableValue&) = delete;
    LoadableValue& operator=(const LoadableValue&) = delete;
    ~LoadableValue() { cancelTask(); }

    const std::optional<Value>& value() const { return value_; }
    bool isLoading() const { return isLoading_; }

    // Stops the load under way, forgets the value and is not loading.
    void reset() {
        cancelTask();
        setValue(std::nullopt);
        setLoading(false);
    }
    // Stops the load under way and starts `task`, which ends with finish(); `shownMeanwhile`
    // is the value until then. The task may answer before this returns.
    void load(Task<void> task, std::optional<Value> shownMeanwhile = std::nullopt) {
        cancelTask();
        setValue(std::move(shownMeanwhile));
        setLoading(true);
        task_ = spawn(std::move(task));
    }
    // The loading task's answer.
    void finish(std::optional<Value> value) {
        setValue(std::move(value));
        setLoading(false);
    }
    void setValue(std::optional<Value> value) {
        if (!(value_ == value)) {
            value_ = std::move(value);
            valueChanged_();
        }
    }
    void setLoading(bool loading) {
        if (isLoading_ != loading) {
            isLoading_ = loading;
            loadingChanged_();
        }
    }

private:
    void cancelTask() {
        if (task_) {
            task_->cancel();
            task_.reset();
        }
    }

    std::function<void()> valueChanged_;
    std::function<void()> loadingChanged_;
    std::optional<Value> value_;
    bool isLoading_ = false;
    std::optional<TaskHandle<void>> task_;
};
