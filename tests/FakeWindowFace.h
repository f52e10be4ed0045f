/*
 * Implements IWindowFace in memory, so that a test can drive the window model without a screen.
 * Calls that show something replace the last value, raise a count or add to a list, while the Ask
 * calls add a line to Asked and return at once. A test therefore sets the answer fields before it
 * acts on the model and reads the rest afterwards. Nothing is cleared in between, so lists and
 * counts run over the whole life of the object.
 */
#pragma once
// A face for the window model that draws nothing: it keeps what the model showed and
// said, records what it asked, and answers as the test sets it.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window/IWindowFace.h"

namespace bowmend::test {

struct TFakeWindowFace : IWindowFace {
    void ShowImages(const TExtBitmap&, const TExtBitmap&) override { ++ImagesShown; }
    void SetControls(const TWindowControls& controls) override { Controls = controls; }
    void SetCaptions(const TWindowCaptions& captions) override { Captions = captions; }
    void SetStatus(const TWindowStatus& status) override { Status = status; }
    void SetProgress(int position, int maximum) override {
        Progress.emplace_back(position, maximum);
    }
    void SetBusy(bool busy) override {
        // Busy is a depth, not a flag: true, true, false, false takes it through 1, 2, 1, 0. After
        // balanced calls it is 0 again, and MostBusy still tells that the model was busy at all.
        Busy += busy ? 1 : -1;
        MostBusy = std::max(MostBusy, Busy);
    }
    void Say(const std::string& text, TMessageKind kind) override { Said.emplace_back(kind, text); }
    std::string AskOpenFileName(const std::string& folder,
                                const std::vector<TFileFilter>& filters) override {
        Asked.push_back("open in " + folder);
        OpenFilters = filters;
        return OpenAnswer;
    }
    TSavePlace AskSaveFileName(const TSaveQuestion& question) override {
        Asked.push_back("save as " + question.Suggested);
        SaveQuestion = question;
        return SaveAnswer;
    }
    int AskChoice(const std::string& file, const std::vector<std::string>&, int) override {
        Asked.push_back("choice in " + file);
        // The answer is fixed, and the names offered are not kept.
        return -1;
    }
    // The suggestion is only recorded; the answer stays 88 unless the test sets another.
    std::optional<int> AskJpegQuality(int suggested) override {
        Asked.push_back("quality " + std::to_string(suggested));
        return QualityAnswer;
    }
    bool AskYesNo(const std::string& question) override {
        Asked.push_back(question);
        // The answer is always no, so a test can't follow the path after a yes with this face.
        return false;
    }
    std::string PicturesFolder() override { return Pictures; }

    int ImagesShown = 0;
    TWindowControls Controls;
    TWindowCaptions Captions;
    TWindowStatus Status;
    std::vector<std::pair<int, int>> Progress;
    int Busy = 0;
    int MostBusy = 0;
    std::vector<std::pair<TMessageKind, std::string>> Said;
    std::vector<std::string> Asked;
    std::vector<TFileFilter> OpenFilters;
    TSaveQuestion SaveQuestion;

    std::string OpenAnswer;
    TSavePlace SaveAnswer;
    std::optional<int> QualityAnswer = 88;
    std::string Pictures;
};

}  // namespace bowmend::test
