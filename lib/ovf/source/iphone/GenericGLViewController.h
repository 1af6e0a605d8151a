#pragma once
// Lets the platform rotate the main view within the application's orientations.

namespace ovf {

class GenericGLView;

class GenericGLViewController {
public:
    GenericGLViewController() : view(nullptr) {}

    bool shouldAutorotate() const { return true; }
    // The application's orientation flags (portrait, upside down, landscape
    // right, landscape left) shifted onto the platform's mask bits 1 to 4.
    unsigned supportedInterfaceOrientations() const;
    // Orientation 1 to 4: the application's flag bit orientation - 1; otherwise false.
    bool shouldAutorotateToInterfaceOrientation(int orientation) const;

    GenericGLView* view;
};

}  // namespace ovf
