# The browser build's compile and link steps, run by scripts/web with OUT (the output folder)
# and BULLET_SRC (the unpacked bullet source package's src folder) set.

OUT ?= build/web
CXX := em++
OBJ := $(OUT)/obj

GAME_SOURCES := $(filter-out src/app/main.cpp,$(wildcard src/platform/*.cpp \
  src/session/*.cpp src/level/*.cpp src/racers/*.cpp src/finish/*.cpp src/view/*.cpp src/hud/*.cpp \
  src/app/*.cpp))
BULLET_UNITS := btLinearMathAll btBulletCollisionAll btBulletDynamicsAll
GAME_OBJECTS := $(patsubst %.cpp,$(OBJ)/%.o,$(GAME_SOURCES))
BULLET_OBJECTS := $(patsubst %,$(OBJ)/bullet/%.o,$(BULLET_UNITS))

# The same code generation as natively: no fused multiply-add, so physics matches.
COMMON_FLAGS := -O2 -ffp-contract=off -fexceptions
GAME_FLAGS := -std=c++20 -fcoroutines-ts -Wall -Wextra -Wno-deprecated-experimental-coroutine \
  -Isrc -isystem $(OUT)/include -isystem $(BULLET_SRC) $(EXTRA_GAME_FLAGS)
LINK_FLAGS := -sSINGLE_FILE=1 -sMINIFY_HTML=0 --shell-file web/shell.html -sENVIRONMENT=web \
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 \
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sEXPORTED_RUNTIME_METHODS=UTF8ToString \
  --embed-file assets/scenes/level.json@/assets/scenes/level.json $(EXTRA_LINK_FLAGS)

$(OUT)/snacksprint.html: $(GAME_OBJECTS) $(BULLET_OBJECTS) web/shell.html assets/scenes/level.json
	$(CXX) $(COMMON_FLAGS) $(GAME_OBJECTS) $(BULLET_OBJECTS) $(LINK_FLAGS) -o $@

$(OBJ)/%.o: %.cpp
	@mkdir -p $(dir $@)
	$(CXX) $(COMMON_FLAGS) $(GAME_FLAGS) -MMD -MP -c $< -o $@

$(OBJ)/bullet/%.o: $(BULLET_SRC)/%.cpp
	@mkdir -p $(dir $@)
	$(CXX) $(COMMON_FLAGS) -std=c++17 -w -I$(BULLET_SRC) -c $< -o $@

-include $(GAME_OBJECTS:.o=.d)
