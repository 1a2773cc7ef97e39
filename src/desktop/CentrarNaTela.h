#pragma once

class QWidget;

// Places a top-level window in the middle of its screen's free area (the primary screen before it
// has one). A window larger than that area keeps its top-left corner on the screen, so its title
// bar stays reachable.
void CentrarNaTela(QWidget &janela);
