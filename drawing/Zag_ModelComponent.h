// The common base of the graphic model's components (its materials and its
// drawable bodies): a kind word that tells them apart, and a virtual
// destructor, so that the model can delete any component through the base.
#pragma once

class Zag_ModelComponent {
public:
    enum Kind { Material = 0, Body = 3 };

    explicit Zag_ModelComponent(int kindValue) : kind(kindValue) {}
    Zag_ModelComponent(const Zag_ModelComponent&) = default;
    Zag_ModelComponent& operator=(const Zag_ModelComponent&) = default;
    virtual ~Zag_ModelComponent();

    int kind;  // Kind
};
