#pragma once
// The image picker's album screen: the album's pictures as a grid of
// thumbnails, four to a row, oldest first; a tap on one picks it. The bar
// has a cancel button on the right.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class ImagePickerAlbumViewController : public ViewController {
public:
    static constexpr int kColumns = 4;
    static constexpr double kSpacing = 2;
    // Tags of the cells: kCellTagBase + index.
    static constexpr int kCellTagBase = 1000;

    // onPick gets the cell's index; onCancel runs for the bar's button.
    static std::shared_ptr<ImagePickerAlbumViewController> create(
        std::vector<std::string> files, std::function<void(std::size_t)> onPick,
        std::function<void()> onCancel);

    const std::vector<std::string>& files() const { return files_; }
    std::shared_ptr<ImageView> cellAt(std::size_t index) const;

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    ImagePickerAlbumViewController() = default;
    std::vector<std::string> files_;
    std::function<void(std::size_t)> onPick_;
    std::function<void()> onCancel_;
    std::shared_ptr<ScrollView> grid_;
    std::vector<std::shared_ptr<ImageView>> cells_;
};

}  // namespace ui
