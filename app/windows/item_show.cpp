#include "app/windows/item_show.h"

#include <QWidget>

namespace velmarq::app {

IItemShow* ItemShowOf(QWidget* window) {
    return dynamic_cast<IItemShow*>(window);
}

}  // namespace velmarq::app
