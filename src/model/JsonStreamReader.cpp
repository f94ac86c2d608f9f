#include "model/JsonStreamReader.h"

namespace zelvo {
namespace {

// Builds a JSON value from parser events.
class DomBuilder {
public:
    void reset() {
        root_ = Json();
        stack_.clear();
        slot_ = nullptr;
    }
    Json& root() { return root_; }
    std::size_t depth() const { return stack_.size(); }

    Json* put(Json&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& top = *stack_.back();
        if (top.is_array()) return &top.get_ref<Json::array_t&>().emplace_back(std::move(value));
        *slot_ = std::move(value);
        return slot_;
    }
    void open(Json&& container) { stack_.push_back(put(std::move(container))); }
    void key(const std::string& name) { slot_ = &(*stack_.back())[name]; }
    void close() { stack_.pop_back(); }

private:
    Json root_;
    std::vector<Json*> stack_;
    Json* slot_ = nullptr;
};

class StreamingSax {
public:
    StreamingSax(std::span<const StreamedArray> arrays, std::size_t length) : arrays_(arrays), length_(length) {}

    Json take() { return std::move(main_.root()); }

    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool v) { return scalar(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return scalar(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return scalar(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return scalar(Json(v)); }
    bool string(std::string& v) { return scalar(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return scalar(Json::binary(std::move(v))); }

    bool start_object(std::size_t) {
        if (streamed_) {
            element_.open(Json::object());
        } else {
            main_.open(Json::object());
            path_.emplace_back();
            keyed_.push_back(true);
        }
        return true;
    }
    bool key(std::string& name) {
        if (streamed_) {
            element_.key(name);
        } else {
            main_.key(name);
            path_.back() = name;
        }
        return true;
    }
    bool end_object() {
        if (streamed_) {
            element_.close();
            finishElementIfDone();
        } else {
            main_.close();
            path_.pop_back();
            keyed_.pop_back();
        }
        return true;
    }
    bool start_array(std::size_t) {
        if (streamed_) {
            element_.open(Json::array());
            return true;
        }
        if (const StreamedArray* array = match()) {
            main_.put(Json::array());
            streamed_ = array;
            index_ = 0;
            if (array->begin) array->begin();
            return true;
        }
        main_.open(Json::array());
        path_.emplace_back();
        keyed_.push_back(false);
        return true;
    }
    bool end_array() {
        if (streamed_) {
            if (element_.depth() == 0) {
                streamed_ = nullptr;  // the streamed array itself ends
            } else {
                element_.close();
                finishElementIfDone();
            }
        } else {
            main_.close();
            path_.pop_back();
            keyed_.pop_back();
        }
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        throwInvalidJson(e.id, position, length_);
    }

private:
    bool scalar(Json&& value) {
        if (streamed_) {
            element_.put(std::move(value));
            finishElementIfDone();
        } else {
            main_.put(std::move(value));
        }
        return true;
    }

    // The array about to start sits at a streamed path when every container above it is an object.
    const StreamedArray* match() const {
        for (bool keyed : keyed_)
            if (!keyed) return nullptr;
        for (const StreamedArray& array : arrays_) {
            if (array.path.size() != path_.size()) continue;
            if (std::equal(array.path.begin(), array.path.end(), path_.begin())) return &array;
        }
        return nullptr;
    }

    void finishElementIfDone() {
        if (element_.depth() != 0) return;
        const std::size_t index = index_++;
        try {
            streamed_->element(element_.root());
        } catch (const DecodingError& e) {
            DecodingError error = e.under({{}, index});
            for (std::size_t i = streamed_->path.size(); i-- > 0;)
                error = error.under({streamed_->path[i], {}});
            throw error;
        }
        element_.reset();
    }

    std::span<const StreamedArray> arrays_;
    DomBuilder main_;
    DomBuilder element_;
    std::vector<std::string> path_;  // key of each open container of the main document
    std::vector<bool> keyed_;        // whether each open container is an object
    const StreamedArray* streamed_ = nullptr;
    std::size_t index_ = 0;
    std::size_t length_ = 0;
};

}  // namespace

Json parseJsonStreaming(std::string_view text, std::span<const StreamedArray> arrays) {
    StreamingSax sax(arrays, text.size());
    Json::sax_parse(text, &sax);
    return sax.take();
}

}  // namespace zelvo
