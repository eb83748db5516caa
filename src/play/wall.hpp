// Wall: a side wall of the board, one cell wide, whose inner face lies on the
// centre line of the outermost cells of a long row (x = +-4.9).
// BottomHideBorder: a trigger below the board that ends the drop of a
// bubble that reaches it.
#pragma once

#include "engine/scene/component.hpp"

namespace play {

enum class WallType : int { Right = 0, Left = 1 };

class Wall : public engine::Component {
public:
    WallType m_type = WallType::Right;

    void ReadFields(const engine::Fields& f) override;
    void Start() override;
};

class BottomHideBorder : public engine::Component {
public:
    void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace play
