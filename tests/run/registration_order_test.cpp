// Function indices follow registration order, so every family registers in
// the order of its list, with the list's argument counts and flags. Each
// list below holds "name count flag" rows ("-" where the list leaves it to the
// built-in's own table); a family may leave out built-ins whose subsystem is
// not built yet, but what it registers keeps the list's order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run/builtins/family_order.h"
#include "run/modules.h"
#include "run/startup.h"
#include "script/function_registry.h"

namespace {

// Checks the function registry against hand-kept lists, family by family. A Family pairs a label
// with a text list: the label goes to BuiltinFamilies_Register, Parse turns the text into rows,
// and the registry's entries are then read back by index and held against those rows. One test
// lets a family leave rows out, ExpectComplete wants them one for one, and the last test strings
// the families together and compares the result with what InitCVLFunctions registers. The tests
// share one registry, so Function_Clear has to come before each registration whose entries are
// then read.
struct Family {
    // Handed unchanged to BuiltinFamilies_Register and compared by its text in ExpectComplete, so
    // its spelling has to agree with both. A label that the register call refuses stops the test
    // with a failed ASSERT_TRUE; a label asked of ExpectComplete that no entry here carries leaves
    // it with an empty list, which fails its size check.
    const char* label;  // the family's name in the family table
    // The neighbouring literals of one entry are joined into a single string with nothing put
    // between them. The comma at the end of each literal is therefore what keeps its last row
    // apart from the first row of the next literal, and it has to stay when rows are moved or a
    // line is split. The text is split only when a test calls Parse.
    const char* rows;
};

// The order of the entries carries no meaning, since each family is registered into an emptied
// registry; the order of families among themselves is held by order[] in the last test. The order
// of rows within an entry is what counts. Game leaves count and flag open, Misc the flag and DS
// the count, while the other entries give both. Sound, Buffers, Networking and Shaders stand in
// order[] but have no entry here, so their names are compared only between the separate and the
// joint registration.
const Family kFamilies[] = {
    {"Game",
        "move_random - -,place_free - -,place_empty - -,place_meeting - -,place_snapped - -,move_snap - -,"
        "move_towards_point - -,move_contact - -,move_contact_solid - -,move_contact_all - -,"
        "move_outside_solid - -,move_outside_all - -,move_bounce - -,move_bounce_solid - -,"
        "move_bounce_all - -,move_wrap - -,motion_set - -,motion_add - -,distance_to_point - -,"
        "distance_to_object - -,path_start - -,path_end - -,mp_linear_step - -,mp_linear_path - -,"
        "mp_linear_step_object - -,mp_linear_path_object - -,mp_potential_settings - -,mp_potential_step - -,"
        "mp_potential_path - -,mp_potential_step_object - -,mp_potential_path_object - -,mp_grid_create - -,"
        "mp_grid_destroy - -,mp_grid_clear_all - -,mp_grid_clear_cell - -,mp_grid_clear_rectangle - -,"
        "mp_grid_add_cell - -,mp_grid_get_cell - -,mp_grid_add_rectangle - -,mp_grid_add_instances - -,"
        "mp_grid_path - -,mp_grid_draw - -,mp_grid_to_ds_grid - -,collision_point - -,"
        "collision_rectangle - -,collision_circle - -,collision_ellipse - -,collision_line - -,"
        "instance_find - -,instance_exists - -,instance_number - -,instance_position - -,"
        "instance_nearest - -,instance_furthest - -,instance_place - -,instance_create - -,"
        "instance_create_depth - -,instance_create_layer - -,instance_copy - -,instance_change - -,"
        "instance_destroy - -,instance_sprite - -,position_empty - -,position_meeting - -,"
        "position_destroy - -,position_change - -,instance_deactivate_all - -,instance_deactivate_object - -,"
        "instance_deactivate_region - -,instance_activate_all - -,instance_activate_object - -,"
        "instance_activate_region - -,room_goto - -,room_goto_previous - -,room_goto_next - -,"
        "room_previous - -,room_next - -,room_restart - -,game_end - -,game_restart - -,game_load - -,"
        "game_save - -,game_save_buffer - -,game_load_buffer - -,transition_define - -,transition_exists - -,"
        "sleep - -,point_in_rectangle - -,point_in_triangle - -,point_in_circle - -,"
        "rectangle_in_rectangle - -,rectangle_in_triangle - -,rectangle_in_circle - -,"},
    {"Action",
        "action_path_old 3 1,action_set_sprite 2 1,action_draw_font 1 1,action_draw_font_old 6 1,"
        "action_fill_color 1 1,action_fill_colour 1 1,action_line_color 1 1,action_line_colour 1 1,"
        "action_highscore 0 1,action_set_relative 1 1,action_move 2 1,action_set_motion 2 1,"
        "action_set_hspeed 1 1,action_set_vspeed 1 1,action_set_gravity 2 1,action_set_friction 1 1,"
        "action_move_point 3 1,action_move_to 2 1,action_move_start 0 1,action_move_random 2 1,"
        "action_snap 2 1,action_wrap 1 1,action_reverse_xdir 0 1,action_reverse_ydir 0 1,"
        "action_move_contact 3 1,action_bounce 2 1,action_path 4 1,action_path_end 0 1,"
        "action_path_position 1 1,action_path_speed 1 1,action_linear_step 4 1,action_potential_step 4 1,"
        "action_kill_object 0 1,action_create_object 3 1,action_create_object_motion 5 1,"
        "action_create_object_random 6 1,action_change_object 2 1,action_kill_position 2 1,"
        "action_sprite_set 3 1,action_sprite_transform 4 1,action_sprite_color 2 1,action_sprite_colour 2 1,"
        "action_sound 2 1,action_end_sound 1 1,action_if_sound 1 1,action_another_room 1 1,"
        "action_current_room 0 1,action_previous_room 0 1,action_next_room 0 1,action_if_previous_room 0 1,"
        "action_if_next_room 0 1,action_set_alarm 2 1,action_sleep 2 1,action_set_timeline 2 1,"
        "action_set_timeline_position 1 1,action_set_timeline_speed 1 1,action_timeline_set 4 1,"
        "action_timeline_start 0 1,action_timeline_pause 0 1,action_timeline_stop 0 1,action_message 1 1,"
        "action_show_info 0 1,action_show_video 3 1,action_end_game 0 1,action_restart_game 0 1,"
        "action_save_game 1 1,action_load_game 1 1,action_replace_sprite 3 1,action_replace_sound 2 1,"
        "action_replace_background 2 1,action_if_empty 3 1,action_if_collision 3 1,action_if 1 1,"
        "action_if_number 3 1,action_if_object 3 1,action_if_question 1 1,action_if_dice 1 1,"
        "action_if_mouse 1 1,action_if_aligned 2 1,action_execute_script 6 1,action_inherited 0 1,"
        "action_if_variable 3 1,action_draw_variable 3 1,action_set_score 1 1,action_if_score 2 1,"
        "action_draw_score 3 1,action_highscore_show 11 1,action_highscore_clear 0 1,action_set_life 1 1,"
        "action_if_life 2 1,action_draw_life 3 1,action_draw_life_images 3 1,action_set_health 1 1,"
        "action_if_health 2 1,action_draw_health 6 1,action_set_caption 6 1,action_partsyst_create 1 1,"
        "action_partsyst_destroy 0 1,action_partsyst_clear 0 1,action_parttype_create_old 6 1,"
        "action_parttype_create 6 1,action_parttype_color 6 1,action_parttype_colour 6 1,"
        "action_parttype_life 3 1,action_parttype_speed 6 1,action_parttype_gravity 3 1,"
        "action_parttype_secondary 5 1,action_partemit_create 6 1,action_partemit_destroy 1 1,"
        "action_partemit_burst 3 1,action_partemit_stream 3 1,action_cd_play 2 1,action_cd_stop 0 1,"
        "action_cd_pause 0 1,action_cd_resume 0 1,action_cd_present 0 1,action_cd_playing 0 1,"
        "action_set_cursor 2 1,action_webpage 1 1,action_draw_sprite 4 1,action_draw_background 4 1,"
        "action_draw_text 3 1,action_draw_text_transformed 6 1,action_draw_rectangle 5 1,"
        "action_draw_gradient_hor 6 1,action_draw_gradient_vert 6 1,action_draw_ellipse 5 1,"
        "action_draw_ellipse_gradient 6 1,action_draw_line 4 1,action_draw_arrow 5 1,action_color 1 1,"
        "action_colour 1 1,action_font 2 1,action_fullscreen 1 1,action_snapshot 1 1,action_effect 6 1,"},
    {"Resource",
        "sprite_name 1 1,sprite_exists 1 1,sprite_get_name 1 1,sprite_get_number 1 1,sprite_get_width 1 1,"
        "sprite_get_height 1 1,sprite_get_transparent 1 1,sprite_get_smooth 1 1,sprite_get_preload 1 1,"
        "sprite_get_xoffset 1 1,sprite_get_yoffset 1 1,sprite_get_bbox_mode 1 1,sprite_get_bbox_left 1 1,"
        "sprite_get_bbox_right 1 1,sprite_get_bbox_top 1 1,sprite_get_bbox_bottom 1 1,sprite_get_precise 1 1,"
        "sprite_collision_mask 9 1,sprite_set_cache_size 2 1,sprite_set_cache_size_ext 3 1,"
        "font_set_cache_size 2 1,sprite_get_tpe 2 1,sprite_set_offset 3 1,sprite_set_bbox_mode 2 1,"
        "sprite_set_bbox 5 1,sprite_set_precise 2 1,sprite_set_alpha_from_sprite 2 1,sprite_add 6 1,"
        "sprite_create_from_screen 8 1,sprite_add_from_screen 7 1,sprite_create_from_surface 9 1,"
        "sprite_add_from_surface 8 1,sprite_replace 7 1,sprite_add_sprite 1 1,sprite_replace_sprite 2 1,"
        "sprite_save_strip 2 1,sprite_delete 1 1,sprite_duplicate 1 1,sprite_assign 2 1,sprite_merge 2 1,"
        "sprite_save 3 1,sprite_prefetch 1 1,sprite_prefetch_multi 1 1,background_name 1 1,"
        "background_exists 1 1,background_get_name 1 1,background_get_width 1 1,background_get_height 1 1,"
        "background_get_transparent 1 1,background_get_smooth 1 1,background_get_preload 1 1,"
        "background_set_alpha_from_background 2 1,background_create_color 3 1,background_create_colour 3 1,"
        "background_replace 4 1,background_create_from_screen 6 1,background_create_from_surface 7 1,"
        "background_create_gradient 5 1,background_add 3 1,background_add_background 1 1,"
        "background_replace_background 2 1,background_delete 1 1,background_duplicate 1 1,background_assign 2 1,"
        "background_save 2 1,background_prefetch 1 1,background_prefetch_multi 1 1,sound_name 1 1,"
        "sound_exists 1 1,sound_get_name 1 1,sound_get_kind 1 1,sound_get_preload 1 1,sound_discard 1 1,"
        "sound_restore 1 1,sound_add 3 1,sound_replace 4 1,sound_delete 1 1,audio_delete 1 1,font_name 1 1,"
        "font_exists 1 1,font_get_name 1 1,font_get_fontname 1 1,font_get_size 1 1,font_get_bold 1 1,"
        "font_get_italic 1 1,font_get_first 1 1,font_get_last 1 1,font_add 6 1,font_replace 7 1,"
        "font_add_sprite 4 1,font_add_sprite_ext 4 1,font_replace_sprite 5 1,font_replace_sprite_ext 5 1,"
        "font_delete 1 1,script_name 1 1,script_exists 1 1,script_get_name 1 1,script_get_text 1 1,"
        "script_execute -1 1,path_name 1 1,path_exists 1 1,path_get_name 1 1,path_get_length 1 1,"
        "path_get_time 2 1,path_get_kind 1 1,path_get_closed 1 1,path_get_precision 1 1,path_get_number 1 1,"
        "path_get_point_x 2 1,path_get_point_y 2 1,path_get_point_speed 2 1,path_get_x 2 1,path_get_y 2 1,"
        "path_get_speed 2 1,path_set_kind 2 1,path_set_closed 2 1,path_set_precision 2 1,path_add 0 1,"
        "path_duplicate 1 1,path_assign 2 1,path_append 2 1,path_delete 1 1,path_add_point 4 1,"
        "path_insert_point 5 1,path_change_point 5 1,path_delete_point 2 1,path_clear_points 1 1,"
        "path_reverse 1 1,path_mirror 1 1,path_flip 1 1,path_rotate 2 1,path_rescale 3 1,path_shift 3 1,"
        "timeline_name 1 1,timeline_exists 1 1,timeline_get_name 1 1,timeline_add 0 1,timeline_delete 1 1,"
        "timeline_moment_clear 2 1,timeline_clear 1 1,timeline_moment_add 3 1,timeline_moment_add_script 3 1,"
        "timeline_size 1 1,timeline_max_moment 1 1,object_name 1 1,object_exists 1 1,object_get_name 1 1,"
        "object_get_sprite 1 1,object_get_solid 1 1,object_get_visible 1 1,object_get_depth 1 1,"
        "object_get_persistent 1 1,object_get_mask 1 1,object_get_parent 1 1,object_get_physics 1 1,"
        "object_is_ancestor 2 1,object_set_sprite 2 1,object_set_solid 2 1,object_set_visible 2 1,"
        "object_set_depth 2 1,object_set_persistent 2 1,object_set_mask 2 1,object_set_parent 2 1,"
        "object_set_collisions 2 1,object_add 0 1,object_delete 1 1,object_event_clear 3 1,object_event_add 4 1,"
        "room_name 1 1,room_exists 1 1,room_get_name 1 1,room_set_width 2 1,room_set_height 2 1,"
        "room_set_caption 2 1,room_set_persistent 2 1,room_set_code 2 1,room_set_background_color 3 1,"
        "room_set_background_colour 3 1,room_set_background 12 1,room_set_view 16 1,room_set_view_enabled 2 1,"
        "room_add 0 1,room_duplicate 1 1,room_assign 2 1,room_instance_add 4 1,room_instance_clear 1 1,"
        "room_tile_add 9 1,room_tile_add_ext 12 1,room_tile_clear 1 1,asset_get_index 1 1,asset_get_type 1 1,"},
    {"Physics",
        "physics_world_create 1 1,physics_world_gravity 2 1,physics_world_update_speed 1 1,"
        "physics_world_update_iterations 1 1,physics_world_draw_debug 1 1,physics_pause_enable 1 1,"
        "physics_fixture_create 0 1,physics_fixture_set_kinematic 1 1,physics_fixture_set_awake 2 1,"
        "physics_fixture_set_density 2 1,physics_fixture_set_restitution 2 1,"
        "physics_fixture_set_friction 2 1,physics_fixture_set_collision_group 2 1,"
        "physics_fixture_set_sensor 2 1,physics_fixture_set_linear_damping 2 1,"
        "physics_fixture_set_angular_damping 2 1,physics_fixture_set_circle_shape 2 1,"
        "physics_fixture_set_box_shape 3 1,physics_fixture_set_edge_shape 5 1,"
        "physics_fixture_set_polygon_shape 1 1,physics_fixture_set_chain_shape 2 1,"
        "physics_fixture_add_point 3 1,physics_fixture_bind 2 1,physics_fixture_bind_ext 4 1,"
        "physics_fixture_delete 1 1,physics_apply_force 4 1,physics_apply_impulse 4 1,"
        "physics_apply_angular_impulse 1 1,physics_apply_local_force 4 1,physics_apply_local_impulse 4 1,"
        "physics_apply_torque 1 1,physics_mass_properties 4 1,physics_draw_debug 0 1,"
        "physics_test_overlap 4 1,physics_remove_fixture 2 1,physics_get_friction 1 1,"
        "physics_get_density 1 1,physics_get_restitution 1 1,physics_set_friction 2 1,"
        "physics_set_density 2 1,physics_set_restitution 2 1,physics_joint_distance_create 7 1,"
        "physics_joint_rope_create 8 1,physics_joint_revolute_create 11 1,"
        "physics_joint_prismatic_create 13 1,physics_joint_pulley_create 12 1,"
        "physics_joint_wheel_create 12 1,physics_joint_gear_create 5 1,physics_joint_weld_create 8 1,"
        "physics_joint_friction_create 7 0,physics_joint_enable_motor 2 1,physics_joint_get_value 2 1,"
        "physics_joint_set_value 3 1,physics_joint_delete 1 1,physics_particle_create 8 1,"
        "physics_particle_delete 1 1,physics_particle_delete_region_circle 3 0,"
        "physics_particle_delete_region_box 4 0,physics_particle_delete_region_poly 1 0,"
        "physics_particle_set_flags 2 0,physics_particle_set_category_flags 2 0,physics_particle_draw 4 1,"
        "physics_particle_draw_ext 9 1,physics_particle_count 0 1,physics_particle_get_data 2 1,"
        "physics_particle_get_data_particle 2 1,physics_particle_group_begin 12 1,"
        "physics_particle_group_circle 2 1,physics_particle_group_box 3 1,physics_particle_group_polygon 1 1,"
        "physics_particle_group_add_point 3 1,physics_particle_group_end 0 1,physics_particle_group_join 2 1,"
        "physics_particle_group_delete 1 1,physics_particle_group_count 1 1,"
        "physics_particle_group_get_data 3 1,physics_particle_group_get_mass 1 0,"
        "physics_particle_group_get_inertia 1 0,physics_particle_group_get_centre_x 1 0,"
        "physics_particle_group_get_centre_y 1 0,physics_particle_group_get_vel_x 1 0,"
        "physics_particle_group_get_vel_y 1 0,physics_particle_group_get_ang_vel 1 0,"
        "physics_particle_group_get_x 1 0,physics_particle_group_get_y 1 0,"
        "physics_particle_group_get_angle 1 0,physics_particle_set_group_flags 2 0,"
        "physics_particle_get_group_flags 1 0,physics_particle_get_max_count 0 0,"
        "physics_particle_get_radius 0 0,physics_particle_get_density 0 0,physics_particle_get_damping 0 0,"
        "physics_particle_get_gravity_scale 0 0,physics_particle_set_max_count 1 0,"
        "physics_particle_set_radius 1 0,physics_particle_set_density 1 0,physics_particle_set_damping 1 0,"
        "physics_particle_set_gravity_scale 1 0,"},
    {"3D",
        "d3d_start 0 1,d3d_end 0 1,d3d_set_perspective 1 1,d3d_set_hidden 1 1,d3d_set_depth 1 1,"
        "d3d_set_lighting 1 1,d3d_set_shading 1 1,d3d_set_fog 4 1,d3d_set_culling 1 1,"
        "d3d_set_zwriteenable 1 1,d3d_primitive_begin 1 1,d3d_primitive_begin_texture 2 1,"
        "d3d_primitive_end 0 1,d3d_vertex 3 1,d3d_vertex_color 5 1,d3d_vertex_colour 5 1,"
        "d3d_vertex_texture 5 1,d3d_vertex_texture_color 7 1,d3d_vertex_texture_colour 7 1,"
        "d3d_vertex_normal 6 1,d3d_vertex_normal_color 8 1,d3d_vertex_normal_colour 8 1,"
        "d3d_vertex_normal_texture 8 1,d3d_vertex_normal_texture_color 10 1,"
        "d3d_vertex_normal_texture_colour 10 1,d3d_draw_block 9 1,d3d_draw_cylinder 11 1,d3d_draw_cone 11 1,"
        "d3d_draw_ellipsoid 10 1,d3d_draw_wall 9 1,d3d_draw_floor 9 1,d3d_set_projection 9 1,"
        "d3d_set_projection_ext 13 1,d3d_set_projection_ortho 5 1,d3d_set_projection_perspective 5 1,"
        "d3d_transform_set_identity 0 1,d3d_transform_set_translation 3 1,d3d_transform_set_scaling 3 1,"
        "d3d_transform_set_rotation_x 1 1,d3d_transform_set_rotation_y 1 1,d3d_transform_set_rotation_z 1 1,"
        "d3d_transform_set_rotation_axis 4 1,d3d_transform_add_translation 3 1,d3d_transform_add_scaling 3 1,"
        "d3d_transform_add_rotation_x 1 1,d3d_transform_add_rotation_y 1 1,d3d_transform_add_rotation_z 1 1,"
        "d3d_transform_add_rotation_axis 4 1,d3d_transform_stack_clear 0 1,d3d_transform_stack_empty 0 1,"
        "d3d_transform_stack_push 0 1,d3d_transform_stack_pop 0 1,d3d_transform_stack_top 0 1,"
        "d3d_transform_stack_discard 0 1,d3d_transform_vertex 3 1,matrix_get 1 1,matrix_set 2 1,"
        "matrix_build 2 1,matrix_multiply 2 1,frustum_build 0 1,frustum_test_sphere 4 1,"
        "d3d_light_define_ambient 1 1,d3d_light_define_direction 5 1,d3d_light_define_point 6 1,"
        "d3d_light_enable 2 1,d3d_model_create 0 1,d3d_model_destroy 1 1,d3d_model_clear 1 1,"
        "d3d_model_load 2 1,d3d_model_save 2 1,d3d_model_draw 5 1,d3d_model_primitive_begin 2 1,"
        "d3d_model_primitive_end 1 1,d3d_model_vertex 4 1,d3d_model_vertex_color 6 1,"
        "d3d_model_vertex_colour 6 1,d3d_model_vertex_texture 6 1,d3d_model_vertex_texture_color 8 1,"
        "d3d_model_vertex_texture_colour 8 1,d3d_model_vertex_normal 7 1,d3d_model_vertex_normal_color 9 1,"
        "d3d_model_vertex_normal_colour 9 1,d3d_model_vertex_normal_texture 9 1,"
        "d3d_model_vertex_normal_texture_color 11 1,d3d_model_vertex_normal_texture_colour 11 1,"
        "d3d_model_block 9 1,d3d_model_cylinder 11 1,d3d_model_cone 11 1,d3d_model_ellipsoid 10 1,"
        "d3d_model_wall 9 1,d3d_model_floor 9 1,Quova_EnableAlphaBlend 1 0,draw_enable_alphablend 1 0,"
        "draw_texture_flush 0 0,draw_flush 0 0,"},
    {"Particle",
        "part_type_create 0 1,part_type_destroy 1 1,part_type_exists 1 1,part_type_clear 1 1,"
        "part_type_shape 2 1,part_type_sprite 5 1,part_type_size 5 1,part_type_scale 3 1,"
        "part_type_life 3 1,part_type_step 3 1,part_type_death 3 1,part_type_speed 5 1,"
        "part_type_direction 5 1,part_type_orientation 6 1,part_type_gravity 3 1,"
        "part_type_color_mix 3 1,part_type_color_rgb 7 1,part_type_color_hsv 7 1,part_type_color1 2 1,"
        "part_type_color2 3 1,part_type_color3 4 1,part_type_color 4 1,part_type_colour_mix 3 1,"
        "part_type_colour_rgb 7 1,part_type_colour_hsv 7 1,part_type_colour1 2 1,part_type_colour2 3 1,"
        "part_type_colour3 4 1,part_type_colour 4 1,part_type_alpha1 2 1,part_type_alpha2 3 1,"
        "part_type_alpha3 4 1,part_type_alpha 4 1,part_type_blend 2 1,part_system_create 0 1,"
        "part_system_destroy 1 1,part_system_exists 1 1,part_system_clear 1 1,"
        "part_system_draw_order 2 1,part_system_depth 2 1,part_system_position 3 1,"
        "part_system_automatic_update 2 1,part_system_automatic_draw 2 1,part_system_update 1 1,"
        "part_system_drawit 1 1,part_particles_create 5 1,part_particles_create_color 6 1,"
        "part_particles_create_colour 6 1,part_particles_clear 1 1,part_particles_count 1 1,"
        "part_emitter_create 1 1,part_emitter_destroy 2 1,part_emitter_destroy_all 1 1,"
        "part_emitter_exists 2 1,part_emitter_clear 2 1,part_emitter_region 8 1,part_emitter_burst 4 1,"
        "part_emitter_stream 4 1,effect_create_below 5 1,effect_create_above 5 1,effect_clear 0 1,"},
    {"Math",
        "is_bool 1 0,is_real 1 0,is_string 1 0,is_array 1 0,is_undefined 1 0,is_int32 1 0,is_int64 1 0,"
        "is_ptr 1 0,is_vec3 1 0,is_vec4 1 0,is_matrix 1 0,array_length_1d 1 0,array_length_2d 2 0,"
        "array_height_2d 1 0,array_get 2 0,array_set 3 0,array_set_pre 3 0,array_set_post 3 0,"
        "array_get_2D 2 0,array_set_2D 3 0,array_set_2D_pre 3 0,array_set_2D_post 3 0,random 1 0,"
        "random_range 2 0,irandom 1 0,irandom_range 2 0,random_use_old_version 1 0,random_set_seed 1 0,"
        "random_get_seed 0 0,randomize 0 0,abs 1 0,round 1 0,floor 1 0,ceil 1 0,sign 1 0,frac 1 0,sqrt 1 0,"
        "sqr 1 0,exp 1 0,ln 1 0,log2 1 0,log10 1 0,sin 1 0,cos 1 0,tan 1 0,arcsin 1 0,arccos 1 0,arctan 1 0,"
        "arctan2 2 0,dsin 1 0,dcos 1 0,dtan 1 0,darcsin 1 0,darccos 1 0,darctan 1 0,darctan2 2 0,"
        "degtorad 1 0,radtodeg 1 0,power 2 0,logn 2 0,min -1 0,max -1 0,min3 3 0,max3 3 0,mean -1 0,"
        "median -1 0,choose -1 0,clamp 3 1,lerp 3 1,real 1 0,string 1 0,int64 1 0,ptr 1 0,string_format 3 0,"
        "chr 1 0,ansi_char 1 0,ord 1 0,string_length 1 0,string_pos 2 0,string_copy 3 0,string_char_at 2 0,"
        "string_ord_at 2 0,string_byte_length 1 0,string_byte_at 2 0,string_set_byte_at 3 0,"
        "string_delete 3 0,string_insert 3 0,string_lower 1 0,string_upper 1 0,string_repeat 2 0,"
        "string_letters 1 0,string_digits 1 0,string_lettersdigits 1 0,string_replace 3 0,"
        "string_replace_all 3 0,string_count 2 0,point_distance 4 0,point_direction 4 0,lengthdir_x 2 0,"
        "lengthdir_y 2 0,point_distance_3d 6 0,dot_product 4 0,dot_product_normalised 4 0,dot_product_3d 6 0,"
        "dot_product_3d_normalised 6 0,math_set_epsilon 1 0,math_get_epsilon 0 0,angle_difference 1 0,"},
    {"Graphic",
        "display_get_width 0 0,display_get_height 0 0,display_get_colordepth 0 0,display_get_frequency 0 0,"
        "display_get_orientation 0 0,display_set_size 2 1,display_set_colordepth 1 1,"
        "display_set_frequency 1 1,display_set_all 4 1,display_test_all 4 1,display_reset 1 1,"
        "display_mouse_get_x 0 0,display_mouse_get_y 0 0,display_mouse_set 2 0,draw_enable_drawevent 1 0,"
        "display_get_windows_vertex_buffer_method 0 0,display_get_windows_alternate_sync 0 0,"
        "display_set_windows_vertex_buffer_method 1 0,display_set_windows_alternate_sync 1 0,"
        "window_set_visible 1 0,window_get_visible 0 0,window_set_fullscreen 1 0,window_get_fullscreen 0 0,"
        "window_set_showborder 1 0,window_get_showborder 0 0,window_set_showicons 1 0,"
        "window_get_showicons 0 0,window_set_stayontop 1 0,window_get_stayontop 0 0,window_set_sizeable 1 0,"
        "window_get_sizeable 0 0,window_set_caption 1 0,window_get_caption 0 0,window_set_cursor 1 0,"
        "window_get_cursor 0 0,window_set_color 1 0,window_set_colour 1 0,window_get_color 0 0,"
        "window_get_colour 0 0,window_set_min_width 1 0,window_set_max_width 1 0,window_set_min_height 1 0,"
        "window_set_max_height 1 0,window_set_position 2 0,window_set_size 2 0,window_set_rectangle 4 0,"
        "window_center 0 0,window_default 0 0,window_get_x 0 0,window_get_y 0 0,window_get_width 0 0,"
        "window_get_height 0 0,window_get_visible_rects 4 0,window_mouse_get_x 0 0,window_mouse_get_y 0 0,"
        "window_mouse_set 2 0,window_view_mouse_get_x 1 0,window_view_mouse_get_y 1 0,"
        "window_view_mouse_set 3 0,window_views_mouse_get_x 0 0,window_views_mouse_get_y 0 0,"
        "window_views_mouse_set 2 0,screen_save 1 0,screen_save_part 5 0,draw_getpixel 2 0,"
        "draw_getpixel_ext 2 0,draw_set_color 1 0,draw_set_colour 1 0,draw_set_alpha 1 0,draw_get_color 0 0,"
        "draw_get_colour 0 0,draw_get_alpha 0 0,make_color 3 0,make_colour 3 0,make_color_rgb 3 0,"
        "make_colour_rgb 3 0,make_color_hsv 3 0,make_colour_hsv 3 0,color_get_red 1 0,colour_get_red 1 0,"
        "color_get_green 1 0,colour_get_green 1 0,color_get_blue 1 0,colour_get_blue 1 0,color_get_hue 1 0,"
        "colour_get_hue 1 0,color_get_saturation 1 0,colour_get_saturation 1 0,color_get_value 1 0,"
        "colour_get_value 1 0,merge_color 3 0,merge_colour 3 0,draw_set_blend_mode 1 1,"
        "draw_set_blend_mode_ext 2 1,draw_set_color_write_enable 4 1,draw_set_colour_write_enable 4 1,"
        "draw_set_alpha_test 1 0,draw_set_alpha_test_ref_value 1 0,draw_get_alpha_test 0 0,"
        "draw_get_alpha_test_ref_value 0 0,draw_clear 1 0,draw_clear_alpha 2 0,draw_point 2 0,draw_line 4 0,"
        "draw_line_width 5 0,draw_rectangle 5 0,draw_roundrect 5 0,draw_roundrect_ext 5 0,draw_triangle 7 0,"
        "draw_circle 4 0,draw_ellipse 5 0,draw_arrow 5 0,draw_button 5 0,draw_healthbar 11 0,draw_path 4 0,"
        "draw_point_color 3 1,draw_point_colour 3 1,draw_line_color 6 1,draw_line_colour 6 1,"
        "draw_line_width_color 7 1,draw_line_width_colour 7 1,draw_rectangle_color 9 1,"
        "draw_rectangle_colour 9 1,draw_roundrect_color 7 1,draw_roundrect_colour 7 1,"
        "draw_roundrect_color_ext 7 1,draw_roundrect_colour_ext 7 1,draw_triangle_color 10 1,"
        "draw_triangle_colour 10 1,draw_circle_color 6 1,draw_circle_colour 6 1,draw_ellipse_color 7 1,"
        "draw_ellipse_colour 7 1,draw_set_circle_precision 1 1,draw_primitive_begin 1 1,"
        "draw_primitive_begin_texture 2 1,draw_primitive_end 0 1,draw_vertex 2 1,draw_vertex_color 4 1,"
        "draw_vertex_colour 4 1,draw_vertex_texture 4 1,draw_vertex_texture_color 6 1,"
        "draw_vertex_texture_colour 6 1,sprite_get_uvs 2 1,background_get_uvs 2 1,font_get_uvs 2 1,"
        "sprite_get_texture 2 1,background_get_texture 1 1,font_get_texture 1 1,texture_exists 1 1,"
        "texture_set_interpolation 1 1,texture_set_interpolation_ext 2 1,texture_set_blending 1 1,"
        "texture_set_repeat 1 1,texture_set_repeat_ext 2 1,texture_get_width 1 1,texture_get_height 1 1,"
        "texture_preload 1 1,texture_set_priority 2 1,draw_set_font 1 0,draw_set_halign 1 0,"
        "draw_set_valign 1 0,string_width 1 0,string_height 1 0,string_width_ext 3 0,string_height_ext 3 0,"
        "draw_text 3 0,draw_text_ext 5 0,draw_text_transformed 6 1,draw_text_ext_transformed 8 1,"
        "draw_text_color 8 1,draw_text_colour 8 1,draw_text_transformed_color 11 1,"
        "draw_text_transformed_colour 11 1,draw_text_ext_color 10 1,draw_text_ext_colour 10 1,"
        "draw_text_ext_transformed_color 13 1,draw_text_ext_transformed_colour 13 1,draw_self 0 0,"
        "draw_sprite 4 0,draw_sprite_ext 9 1,draw_sprite_pos 11 0,draw_sprite_stretched 6 0,"
        "draw_sprite_stretched_ext 8 1,draw_sprite_part 8 0,draw_sprite_part_ext 12 1,"
        "draw_sprite_general 16 1,draw_sprite_tiled 4 0,draw_sprite_tiled_ext 8 1,draw_background 3 0,"
        "draw_background_ext 8 1,draw_background_stretched 5 0,draw_background_stretched_ext 7 1,"
        "draw_background_part 7 0,draw_background_part_ext 11 1,draw_background_general 15 1,"
        "draw_background_tiled 3 0,draw_background_tiled_ext 7 1,shader_enable_corner_id 1 1,tile_get_x 1 0,"
        "tile_get_y 1 0,tile_get_left 1 0,tile_get_top 1 0,tile_get_width 1 0,tile_get_height 1 0,"
        "tile_get_depth 1 0,tile_get_visible 1 0,tile_get_xscale 1 0,tile_get_yscale 1 0,tile_get_blend 1 0,"
        "tile_get_alpha 1 0,tile_get_background 1 0,tile_set_visible 2 0,tile_set_background 2 0,"
        "tile_set_region 5 0,tile_set_position 3 0,tile_set_depth 2 0,tile_set_scale 3 0,tile_set_blend 2 1,"
        "tile_set_alpha 2 0,tile_get_count 0 0,tile_get_id 1 0,tile_get_ids 0 0,tile_get_ids_at_depth 1 0,"
        "tile_add 8 0,tile_exists 1 0,tile_delete 1 0,tile_layer_hide 1 0,tile_layer_show 1 0,"
        "tile_layer_delete 1 0,tile_layer_shift 3 0,tile_layer_find 3 0,tile_layer_delete_at 3 0,"
        "tile_layer_depth 2 0,surface_create 2 1,surface_create_ext 3 1,surface_resize 3 1,surface_free 1 1,"
        "surface_exists 1 1,surface_get_width 1 1,surface_get_height 1 1,surface_get_texture 1 1,"
        "surface_set_target 1 1,surface_set_target_ext 2 1,surface_reset_target 0 1,draw_surface 3 1,"
        "draw_surface_ext 8 1,draw_surface_stretched 5 1,draw_surface_stretched_ext 7 1,"
        "draw_surface_part 7 1,draw_surface_part_ext 11 1,draw_surface_general 15 1,draw_surface_tiled 3 1,"
        "draw_surface_tiled_ext 7 1,surface_save 2 1,surface_save_part 6 1,surface_getpixel 3 1,"
        "surface_getpixel_ext 3 1,surface_copy 4 1,surface_copy_part 8 1,skeleton_animation_set 1 1,"
        "skeleton_animation_get 0 1,skeleton_animation_mix 3 1,skeleton_animation_set_ext 2 1,"
        "skeleton_animation_get_ext 1 1,skeleton_animation_get_duration 1 1,skeleton_animation_clear 1 1,"
        "skeleton_skin_set 2 1,skeleton_skin_get 2 1,skeleton_attachment_set 2 1,skeleton_attachment_get 2 1,"
        "skeleton_attachment_create 1 1,skeleton_collision_draw_set 1 1,skeleton_bone_data_get 2 1,"
        "skeleton_bone_data_set 2 1,skeleton_bone_state_get 2 1,skeleton_bone_state_set 2 1,"
        "draw_skeleton 11 1,draw_skeleton_time 11 1,draw_skeleton_collision 9 1,skeleton_animation_list 2 1,"
        "skeleton_skin_list 2 1,skeleton_slot_data 2 1,draw_enable_swf_aa 1 1,draw_set_swf_aa_level 1 1,"
        "draw_get_swf_aa_level 0 1,"},
    {"File",
        "file_bin_open 2 0,file_bin_rewrite 1 0,file_bin_close 1 0,file_bin_position 1 0,file_bin_size 1 0,"
        "file_bin_seek 2 0,file_bin_read_byte 1 0,file_bin_write_byte 2 0,file_text_open_from_string 1 0,"
        "file_text_open_read 1 0,file_text_open_write 1 0,file_text_open_append 1 0,file_text_close 1 0,"
        "file_text_read_string 1 0,file_text_read_real 1 0,file_text_readln 1 0,file_text_eof 1 0,"
        "file_text_eoln 1 0,file_text_write_string 2 0,file_text_write_real 2 0,file_text_writeln 1 0,"
        "file_open_read 1 0,file_open_write 1 0,file_open_append 1 0,file_close 0 0,file_read_string 0 0,"
        "file_read_real 0 0,file_readln 0 0,file_eof 0 0,file_write_string 1 0,file_write_real 1 0,"
        "file_writeln 0 0,file_exists 1 0,file_delete 1 0,file_rename 2 0,file_copy 2 0,directory_exists 1 0,"
        "directory_create 1 0,directory_destroy 1 0,file_find_first 2 0,file_find_next 0 0,"
        "file_find_close 0 0,file_attributes 2 0,filename_name 1 0,filename_path 1 0,filename_dir 1 0,"
        "filename_drive 1 0,filename_ext 1 0,filename_change_ext 2 0,execute_program 3 0,execute_shell 2 0,"
        "parameter_count 0 0,parameter_string 1 0,environment_get_variable 1 0,ini_open_from_string 1 0,"
        "ini_open 1 0,ini_close 0 0,ini_read_string 3 0,ini_read_real 3 0,ini_write_string 3 0,"
        "ini_write_real 3 0,ini_key_exists 2 0,ini_section_exists 1 0,ini_key_delete 2 0,"
        "ini_section_delete 1 0,http_post_string 2 0,http_get 1 0,http_get_file 2 0,http_request 4 0,"
        "json_encode 1 0,json_decode 1 0,zip_unzip 2 0,load_csv 1 1,"},
    {"Interaction",
        "splash_set_caption 1 1,splash_set_fullscreen 1 1,splash_set_border 1 1,splash_set_size 2 1,"
        "splash_set_adapt 1 1,splash_set_top 1 1,splash_set_color 1 1,splash_set_main 1 1,"
        "splash_set_scale 1 1,splash_set_cursor 1 1,splash_set_interrupt 1 1,splash_set_stop_key 1 1,"
        "splash_set_stop_mouse 1 1,splash_show_video 2 1,splash_show_image 2 1,splash_show_text 2 1,"
        "show_image 3 1,show_video 3 1,show_text 4 1,show_message 1 0,show_question 1 0,"
        "show_message_async 1 0,show_question_async 1 0,show_error 2 0,show_info 0 0,load_info 1 0,"
        "highscore_show 1 0,highscore_set_background 1 0,highscore_set_border 1 0,highscore_set_font 3 0,"
        "highscore_set_strings 3 0,highscore_set_colors 3 0,highscore_show_ext 7 0,highscore_clear 0 0,"
        "highscore_add 2 0,highscore_add_current 0 0,highscore_value 1 0,highscore_name 1 0,"
        "draw_highscore 4 0,show_message_ext 4 0,message_background 1 0,message_button 1 0,message_alpha 1 0,"
        "message_text_font 4 0,message_button_font 4 0,message_input_font 4 0,message_mouse_color 1 0,"
        "message_input_color 1 0,message_position 2 0,message_size 2 0,message_caption 2 0,show_menu 2 0,"
        "show_menu_pos 4 0,get_integer 2 0,get_integer_async 2 0,get_string 2 0,get_string_async 2 0,"
        "get_login_async 2 0,get_color 1 0,get_open_filename 2 0,get_save_filename 2 0,"
        "get_open_filename_ext 4 0,get_save_filename_ext 4 0,get_directory 1 0,get_directory_alt 2 0,"
        "keyboard_get_numlock 0 0,keyboard_set_numlock 1 0,keyboard_key_press 1 0,keyboard_key_release 1 0,"
        "keyboard_set_map 2 0,keyboard_get_map 1 0,keyboard_unset_map 0 0,keyboard_check 1 0,"
        "keyboard_check_pressed 1 0,keyboard_check_released 1 0,keyboard_check_direct 1 0,"
        "mouse_check_button 1 0,mouse_check_button_pressed 1 0,mouse_check_button_released 1 0,"
        "mouse_wheel_up 0 0,mouse_wheel_down 0 0,joystick_exists 1 0,joystick_direction 1 0,"
        "joystick_name 1 0,joystick_axes 1 0,joystick_buttons 1 0,joystick_has_pov 1 0,"
        "joystick_check_button 2 0,joystick_xpos 1 0,joystick_ypos 1 0,joystick_zpos 1 0,joystick_rpos 1 0,"
        "joystick_upos 1 0,joystick_vpos 1 0,joystick_pov 1 0,keyboard_clear 1 0,mouse_clear 1 0,"
        "io_clear 0 0,io_handle 0 0,device_mouse_dbclick_enable 0 0,keyboard_wait 0 0,mouse_wait 0 0,"
        "browser_input_capture 1 0,gpio_set 2 0,gpio_clear 1 0,gpio_get 1 0,gpio_set_mode 2 0,"
        "F_GPIO_Set_Function 2 0,"},
    {"Gamepad",
        "gamepad_is_supported 0 1,gamepad_get_device_count 0 1,gamepad_is_connected 1 1,"
        "gamepad_get_description 1 1,gamepad_get_button_threshold 1 1,gamepad_set_button_threshold 2 1,"
        "gamepad_get_axis_deadzone 1 1,gamepad_set_axis_deadzone 2 1,gamepad_button_count 1 1,"
        "gamepad_button_check 2 1,gamepad_button_check_pressed 2 1,gamepad_button_check_released 2 1,"
        "gamepad_button_value 2 1,gamepad_axis_count 1 1,gamepad_axis_value 2 1,gamepad_set_vibration 3 1,"
        "gamepad_set_color 2 1,gamepad_set_colour 2 1,"},
    {"Misc",
        "event_inherited 0 -,event_perform 2 -,event_user 1 -,event_perform_object 3 -,external_define -1 -,"
        "external_call -1 -,external_free 1 -,external_define0 3 -,external_call0 1 -,external_define1 4 -,"
        "external_call1 2 -,external_define2 5 -,external_call2 3 -,external_define3 6 -,external_call3 4 -,"
        "external_define4 7 -,external_call4 5 -,external_define5 3 -,external_call5 6 -,"
        "external_define6 3 -,external_call6 7 -,external_define7 3 -,external_call7 8 -,"
        "external_define8 3 -,external_call8 9 -,window_handle 0 -,window_device 0 -,show_debug_message 1 -,"
        "show_debug_overlay 1 -,debug_event 1 -,set_program_priority 1 -,set_application_title 1 -,"
        "alarm_set 2 -,alarm_get 1 -,variable_global_exists 1 -,variable_global_get 1 -,"
        "variable_global_array_get 2 -,variable_global_array2_get 3 -,variable_global_set 2 -,"
        "variable_global_array_set 3 -,variable_global_array2_set 4 -,variable_local_exists 1 -,"
        "variable_local_get 1 -,variable_local_array_get 2 -,variable_local_array2_get 3 -,"
        "variable_local_set 2 -,variable_local_array_set 3 -,variable_local_array2_set 4 -,"
        "clipboard_has_text 0 -,clipboard_set_text 1 -,clipboard_get_text 0 -,"
        "date_current_datetime 0 -,date_current_date 0 -,date_current_time 0 -,date_create_datetime 6 -,"
        "date_create_date 3 -,date_create_time 3 -,date_valid_date 3 -,date_valid_time 3 -,"
        "date_valid_datetime 6 -,date_get_year 1 -,date_get_month 1 -,date_get_week 1 -,date_get_day 1 -,"
        "date_get_hour 1 -,date_get_minute 1 -,date_get_second 1 -,date_get_weekday 1 -,"
        "date_get_day_of_year 1 -,date_get_hour_of_year 1 -,date_get_minute_of_year 1 -,"
        "date_get_second_of_year 1 -,date_inc_year 2 -,date_inc_month 2 -,date_inc_week 2 -,date_inc_day 2 -,"
        "date_inc_hour 2 -,date_inc_minute 2 -,date_inc_second 2 -,date_year_span 2 -,date_month_span 2 -,"
        "date_week_span 2 -,date_day_span 2 -,date_hour_span 2 -,date_minute_span 2 -,date_second_span 2 -,"
        "date_compare_datetime 2 -,date_compare_date 2 -,date_compare_time 2 -,date_date_of 1 -,"
        "date_time_of 1 -,date_datetime_string 1 -,date_date_string 1 -,date_time_string 1 -,"
        "date_days_in_month 1 -,date_days_in_year 1 -,date_leap_year 1 -,date_is_today 1 -,"
        "date_set_timezone 1 -,date_get_timezone 0 -,"
        "game_set_speed 2 -,"
        "game_get_speed 2 -,"},
    {"DS",
        "ds_set_precision - 1,ds_exists - 1,ds_stack_create - 1,ds_stack_destroy - 1,ds_stack_clear - 1,"
        "ds_stack_copy - 1,ds_stack_size - 1,ds_stack_empty - 1,ds_stack_push - 1,ds_stack_pop - 1,"
        "ds_stack_top - 1,ds_stack_write - 1,ds_stack_read - 1,ds_queue_create - 1,ds_queue_destroy - 1,"
        "ds_queue_clear - 1,ds_queue_copy - 1,ds_queue_size - 1,ds_queue_empty - 1,ds_queue_enqueue - 1,"
        "ds_queue_dequeue - 1,ds_queue_head - 1,ds_queue_tail - 1,ds_queue_write - 1,ds_queue_read - 1,"
        "ds_list_create - 1,ds_list_destroy - 1,ds_list_clear - 1,ds_list_copy - 1,ds_list_size - 1,"
        "ds_list_empty - 1,ds_list_add - 1,ds_list_insert - 1,ds_list_replace - 1,ds_list_delete - 1,"
        "ds_list_find_index - 1,ds_list_find_value - 1,ds_list_mark_as_list - 1,ds_list_mark_as_map - 1,"
        "ds_list_sort - 1,ds_list_shuffle - 1,ds_list_write - 1,ds_list_read - 1,ds_list_set - 1,"
        "ds_list_set_post - 1,ds_list_set_pre - 1,ds_map_create - 1,ds_map_destroy - 1,ds_map_clear - 1,"
        "ds_map_copy - 1,ds_map_size - 1,ds_map_empty - 1,ds_map_add - 1,ds_map_set - 1,ds_map_set_pre - 1,"
        "ds_map_set_post - 1,ds_map_add_list - 1,ds_map_add_map - 1,ds_map_replace - 1,"
        "ds_map_replace_list - 1,ds_map_replace_map - 1,ds_map_delete - 1,ds_map_exists - 1,"
        "ds_map_find_value - 1,ds_map_find_previous - 1,ds_map_find_next - 1,ds_map_find_first - 1,"
        "ds_map_find_last - 1,ds_map_write - 1,ds_map_read - 1,ds_map_secure_save - 1,ds_map_secure_load - 1,"
        "ds_map_secure_load_buffer - 1,ds_priority_create - 1,ds_priority_destroy - 1,ds_priority_clear - 1,"
        "ds_priority_copy - 1,ds_priority_size - 1,ds_priority_empty - 1,ds_priority_add - 1,"
        "ds_priority_change_priority - 1,ds_priority_find_priority - 1,ds_priority_delete_value - 1,"
        "ds_priority_delete_min - 1,ds_priority_find_min - 1,ds_priority_delete_max - 1,"
        "ds_priority_find_max - 1,ds_priority_write - 1,ds_priority_read - 1,ds_grid_create - 1,"
        "ds_grid_destroy - 1,ds_grid_copy - 1,ds_grid_resize - 1,ds_grid_width - 1,ds_grid_height - 1,"
        "ds_grid_clear - 1,ds_grid_set - 1,ds_grid_set_pre - 1,ds_grid_set_post - 1,ds_grid_add - 1,"
        "ds_grid_multiply - 1,ds_grid_set_region - 1,ds_grid_add_region - 1,ds_grid_multiply_region - 1,"
        "ds_grid_set_disk - 1,ds_grid_add_disk - 1,ds_grid_multiply_disk - 1,ds_grid_set_grid_region - 1,"
        "ds_grid_add_grid_region - 1,ds_grid_multiply_grid_region - 1,ds_grid_get - 1,ds_grid_get_sum - 1,"
        "ds_grid_get_max - 1,ds_grid_get_min - 1,ds_grid_get_mean - 1,ds_grid_get_disk_sum - 1,"
        "ds_grid_get_disk_max - 1,ds_grid_get_disk_min - 1,ds_grid_get_disk_mean - 1,"
        "ds_grid_value_exists - 1,ds_grid_value_x - 1,ds_grid_value_y - 1,ds_grid_value_disk_exists - 1,"
        "ds_grid_value_disk_x - 1,ds_grid_value_disk_y - 1,ds_grid_shuffle - 1,ds_grid_write - 1,"
        "ds_grid_read - 1,ds_grid_sort - 1,"},
    {"Steam",
        "steam_activate_overlay 1 0,steam_is_overlay_enabled 0 0,steam_is_overlay_activated 0 0,"
        "steam_get_persona_name 0 0,steam_initialised 0 0,steam_is_cloud_enabled_for_app 0 0,"
        "steam_is_cloud_enabled_for_account 0 0,steam_file_persisted 1 0,steam_get_quota_total 0 0,"
        "steam_get_quota_free 0 0,steam_file_write 3 0,steam_file_write_file 2 0,steam_file_read 1 0,"
        "steam_file_delete 1 0,steam_file_exists 1 0,steam_file_size 1 0,steam_file_share 1 0,"
        "steam_publish_workshop_file 4 0,steam_is_screenshot_requested 0 0,steam_send_screenshot 3 0,"
        "steam_is_user_logged_on 0 0,steam_get_user_steam_id 0 0,steam_user_owns_dlc 1 0,"
        "steam_user_installed_dlc 1 0,steam_current_game_language 1 0,steam_available_languages 1 0,"
        "steam_activate_overlay_browser 1 0,steam_activate_overlay_user 2 0,steam_activate_overlay_store 1 0,"
        "steam_get_user_persona_name 1 0,steam_set_achievement 1 0,steam_get_achievement 1 0,"
        "steam_clear_achievement 1 0,steam_set_stat_int 2 0,steam_set_stat_float 2 0,steam_set_stat_avg_rate 3 0,"
        "steam_get_stat_int 1 0,steam_get_stat_float 1 0,steam_get_stat_avg_rate 1 0,steam_reset_all_stats 0 0,"
        "steam_reset_all_stats_achievements 0 0,steam_stats_ready 0 0,steam_create_leaderboard 3 0,"
        "steam_upload_score 2 0,steam_download_scores_around_user 3 0,steam_download_scores 3 0,"
        "steam_download_friends_scores 1 0,steam_upload_score_buffer 3 0,steam_get_app_id 0 0,"
        "steam_get_user_account_id 0 0,steam_ugc_download 2 0,steam_ugc_create_item 2 0,"
        "steam_ugc_start_item_update 2 0,steam_ugc_set_item_title 2 0,steam_ugc_set_item_description 2 0,"
        "steam_ugc_set_item_visibility 2 0,steam_ugc_set_item_tags 2 0,steam_ugc_set_item_content 2 0,"
        "steam_ugc_set_item_preview 2 0,steam_ugc_submit_item_update 2 0,steam_ugc_get_item_update_progress 2 0,"
        "steam_ugc_subscribe_item 1 0,steam_ugc_unsubscribe_item 1 0,steam_ugc_num_subscribed_items 0 0,"
        "steam_ugc_get_subscribed_items 1 0,steam_ugc_get_item_install_info 2 0,steam_ugc_get_item_update_info 2 0,"
        "steam_ugc_request_item_details 2 0,steam_ugc_create_query_user 4 0,steam_ugc_create_query_user_ex 7 0,"
        "steam_ugc_create_query_all 3 0,steam_ugc_create_query_all_ex 5 0,"
        "steam_ugc_query_set_cloud_filename_filter 2 0,steam_ugc_query_set_match_any_tag 2 0,"
        "steam_ugc_query_set_search_text 2 0,steam_ugc_query_set_ranked_by_trend_days 2 0,"
        "steam_ugc_query_add_required_tag 2 0,steam_ugc_query_add_excluded_tag 2 0,"
        "steam_ugc_query_set_return_long_description 2 0,steam_ugc_query_set_return_total_only 2 0,"
        "steam_ugc_query_set_allow_cached_response 2 0,steam_ugc_send_query 1 0,"},
    {"Push",
        "push_local_notification 4 0,push_get_first_local_notification 1 0,push_get_next_local_notification 1 0,"
        "push_cancel_local_notification 1 0,"},
    {"Quova",
        "iap_activate 1 0,iap_status 0 0,iap_store_status 0 0,iap_acquire 2 0,iap_consume 1 0,iap_is_purchased 1 0,"
        "iap_enumerate_products 1 0,iap_restore_all 0 0,iap_product_details 2 0,iap_purchase_details 2 0,"
        "iap_event_queue 0 0,iap_product_status 1 0,iap_is_downloaded 1 0,iap_product_files 2 0,"
        "iap_files_purchased 0 0,Quova_AddVirtualKey 5 0,virtual_key_add 5 0,Quova_DeleteVirtualKey 1 0,"
        "virtual_key_delete 1 0,Quova_ShowVirtualKey 1 0,virtual_key_show 1 0,Quova_HideVirtualKey 1 0,"
        "virtual_key_hide 1 0,Quova_LoginAchievements 0 0,achievement_login 0 0,Quova_LogoutAchievements 0 0,"
        "achievement_logout 0 0,Quova_PostAchievement 2 0,achievement_post 2 0,Quova_PostScore 2 0,"
        "achievement_post_score 2 0,Quova_AchievementsAvailable 0 0,achievement_available 0 0,"
        "achievement_increment 2 0,achievement_event 1 0,achievement_reset 0 0,achievement_show_achievements 0 0,"
        "achievement_show 2 0,achievement_show_leaderboards 0 0,achievement_load_friends 0 0,"
        "achievement_load_leaderboard 4 0,achievement_get_pic 1 0,achievement_get_info 1 0,"
        "achievement_load_progress 0 0,achievement_send_challenge 5 0,achievement_get_challenges 0 0,"
        "achievement_show_challenge_notifications 3 0,cloud_file_save 2 1,cloud_string_save 2 1,"
        "cloud_synchronise 0 1,Quova_OpenURL 1 0,url_open 1 0,Quova_OpenURL_ext 2 0,url_open_ext 2 0,"
        "Quova_OpenURL_full 3 0,url_open_full 3 0,url_get_domain 1 0,Quova_EnableAds 5 0,Quova_DisableAds 0 0,"
        "ads_disable 1 0,Quova_LeaveRating 4 0,shop_leave_rating 4 0,ads_enable 3 0,ads_event 1 0,"
        "ads_event_preload 1 0,ads_get_display_width 1 0,ads_get_display_height 1 0,ads_move 3 0,"
        "ads_interstitial_available 0 0,ads_interstitial_display 0 0,ads_engagement_available 1 0,"
        "ads_engagement_launch 1 0,ads_engagement_active 1 0,ads_setup 2 0,ads_set_reward_callback 1 0,"
        "playhaven_add_notification_badge 5 0,playhaven_hide_notification_badge 0 0,"
        "playhaven_update_notification_badge 0 0,playhaven_position_notification_badge 4 0,"
        "pocketchange_display_reward 0 0,pocketchange_display_shop 0 0,clickable_add 6 0,clickable_add_ext 8 0,"
        "clickable_change 4 0,clickable_change_ext 5 0,clickable_delete 1 0,clickable_exists 1 0,"
        "clickable_set_style 2 0,Quova_GetTimer 0 0,get_timer 0 0,Quova_GetPlatform 0 0,Quova_GetDevice 0 0,"
        "Quova_GetCPUDetails 0 0,Quova_GetConfig 0 0,os_get_config 0 0,os_get_info 0 0,os_get_language 0 0,"
        "os_get_region 0 0,code_is_compiled 0 0,display_get_dpi_x 0 0,display_get_dpi_y 0 0,"
        "display_set_gui_size 2 0,display_get_gui_width 0 0,display_get_gui_height 0 0,"
        "display_set_gui_maximise 2 0,Quova_SelectPicture 0 0,device_ios_get_imagename 0 0,"
        "Quova_GetPictureSprite 0 0,device_ios_get_image 0 0,Quova_OF_StartDashboard 0 0,openfeint_start 0 0,"
        "Quova_OF_AddAchievement 2 0,achievement_map_achievement 2 0,Quova_OF_AddLeaderboard 3 0,"
        "achievement_map_leaderboard 3 0,Quova_OF_SendChallenge 3 0,openfeint_send_challenge 3 0,"
        "Quova_OF_SendInvite 1 0,openfeint_send_invite 1 0,Quova_OF_SendSocial 3 0,openfeint_send_social 3 0,"
        "Quova_OF_SetURL 1 0,openfeint_set_url 1 0,Quova_OF_AcceptChallenge 0 0,openfeint_accept_challenge 0 0,"
        "Quova_OF_IsOnline 0 0,achievement_login_status 0 0,Quova_OF_SendChallengeResult 2 0,"
        "openfeint_send_result 2 0,Quova_MouseCheckButton 2 0,device_mouse_check_button 2 0,"
        "Quova_MouseCheckButtonPressed 2 0,device_mouse_check_button_pressed 2 0,"
        "Quova_MouseCheckButtonReleased 2 0,device_mouse_check_button_released 2 0,Quova_MouseX 1 0,"
        "device_mouse_x 1 0,Quova_MouseY 1 0,device_mouse_y 1 0,Quova_MouseXRaw 1 0,device_mouse_raw_x 1 0,"
        "Quova_MouseYRaw 1 0,device_mouse_raw_y 1 0,Quova_GetTiltX 0 0,device_get_tilt_x 0 0,Quova_GetTiltY 0 0,"
        "device_get_tilt_y 0 0,Quova_GetTiltZ 0 0,device_get_tilt_z 0 0,Quova_IsKeypadOpen 0 0,"
        "device_is_keypad_open 0 0,device_mouse_x_to_gui 1 0,device_mouse_y_to_gui 1 0,facebook_init 0 0,"
        "facebook_login 2 0,facebook_status 0 0,facebook_graph_request 4 0,facebook_dialog 3 0,facebook_logout 0 0,"
        "facebook_user_id 0 0,facebook_accesstoken 0 0,facebook_launch_offerwall 1 0,facebook_post_message 7 0,"
        "facebook_send_invite 5 0,facebook_check_permission 1 0,facebook_request_read_permissions 1 0,"
        "facebook_request_publish_permissions 1 0,Quova_OSPauseEvent 0 0,os_is_paused 0 0,window_has_focus 0 0,"
        "base64_encode 1 0,base64_decode 1 0,md5_string_unicode 1 0,md5_string_utf8 1 0,md5_file 1 0,"
        "sha1_string_unicode 1 0,sha1_string_utf8 1 0,sha1_file 1 0,os_is_network_connected 0 0,"
        "os_powersave_enable 1 0,os_lock_orientation 1 0,analytics_event 1 0,analytics_event_ext -1 0,"
        "winphone_tile_title 1 0,winphone_tile_count 1 0,winphone_tile_back_title 1 0,"
        "winphone_tile_back_content 1 0,winphone_tile_back_content_wide 1 0,winphone_tile_front_image 1 0,"
        "winphone_tile_front_image_small 1 0,winphone_tile_front_image_wide 1 0,winphone_tile_back_image 1 0,"
        "winphone_tile_back_image_wide 1 0,winphone_tile_background_color 1 0,winphone_tile_background_colour 1 0,"
        "winphone_tile_icon_image 1 0,winphone_tile_small_icon_image 1 0,winphone_tile_wide_content 2 0,"
        "winphone_tile_cycle_images -1 0,winphone_tile_small_background_image 1 0,vellinLogin 2 0,vellinSave 2 0,"
        "vellinLoad 1 0,vellinIsLoggedIn 0 0,vellinIsLoaded 0 0,immersion_play_effect 1 0,immersion_stop 0 0,"
        "cvl_release_mode 1 1,application_surface_draw_enable 1 1,application_get_position 0 0,"
        "application_surface_enable 1 1,application_surface_is_enabled 0 1,qvw_player_run 4 0,"
        "qvw_player_restarted 0 0,qvw_player_launch_args 0 0,extension_stubfunc_real 0 0,"
        "extension_stubfunc_string 0 0,ps4_share_screenshot_enable 1 1,ps4_share_video_enable 1 1,"
        "xboxone_get_user_count 0 1,xboxone_get_user 1 1,xboxone_get_activating_user 1 1,"
        "xboxone_user_is_active 1 1,xboxone_user_is_guest 1 1,xboxone_user_is_signed_in 1 1,"
        "xboxone_user_is_remote 1 1,xboxone_gamedisplayname_for_user 1 1,xboxone_appdisplayname_for_user 1 1,"
        "xboxone_user_id_for_user 1 1,xboxone_agegroup_for_user 1 1,xboxone_gamerscore_for_user 1 1,"
        "xboxone_reputation_for_user 1 1,xboxone_user_for_pad 1 1,xboxone_pad_count_for_user 1 1,"
        "xboxone_pad_for_user 2 1,xboxone_sponsor_for_user 2 1,xboxone_show_account_picker 2 1,"
        "xboxone_sprite_add_from_gamerpicture 4 1,xboxone_show_profile_card_for_user 2 1,"
        "xboxone_generate_player_session_id 0 1,xboxone_set_savedata_user 1 1,xboxone_get_savedata_user 0 1,"
        "xboxone_get_file_error 0 1,xboxone_was_terminated 0 1,xboxone_is_suspending 0 1,"
        "xboxone_is_constrained 0 1,xboxone_suspend 0 1,xboxone_show_help 1 1,xboxone_check_privilege 3 1,"
        "xboxone_fire_event -1 1,xboxone_get_stats_for_user -1 1,xboxone_stats_setup 2 1,"
        "xboxone_set_rich_presence 3 1,xboxone_matchmaking_create 4 1,xboxone_matchmaking_find 3 1,"
        "xboxone_matchmaking_start 1 1,xboxone_matchmaking_stop 1 1,xboxone_matchmaking_session_get_users 1 1,"
        "xboxone_matchmaking_session_leave 1 1,xboxone_matchmaking_send_invites 3 1,"
        "xboxone_matchmaking_set_joinable_session 2 1,xboxone_matchmaking_join_invite 4 1,"
        "xboxone_chat_add_user_to_channel 2 1,xboxone_chat_remove_user_from_channel 2 1,xboxone_chat_set_muted 1 1,"
        "xboxone_set_service_configuration_id 1 1,xboxone_read_player_leaderboard 4 1,xboxlive_get_user_count 0 1,"
        "xboxlive_get_user 1 1,xboxlive_get_activating_user 1 1,xboxlive_user_is_active 1 1,"
        "xboxlive_user_is_guest 1 1,xboxlive_user_is_signed_in 1 1,xboxlive_user_is_remote 1 1,"
        "xboxlive_gamedisplayname_for_user 1 1,xboxlive_appdisplayname_for_user 1 1,xboxlive_user_id_for_user 1 1,"
        "xboxlive_agegroup_for_user 1 1,xboxlive_gamerscore_for_user 1 1,xboxlive_reputation_for_user 1 1,"
        "xboxlive_user_for_pad 1 1,xboxlive_pad_count_for_user 1 1,xboxlive_pad_for_user 2 1,"
        "xboxlive_sponsor_for_user 2 1,xboxlive_show_account_picker 2 1,xboxlive_sprite_add_from_gamerpicture 4 1,"
        "xboxlive_show_profile_card_for_user 2 1,xboxlive_generate_player_session_id 0 1,"
        "xboxlive_read_player_leaderboard 4 1,xboxlive_set_savedata_user 1 1,xboxlive_get_savedata_user 0 1,"
        "xboxlive_get_file_error 0 1,xboxlive_fire_event -1 1,xboxlive_get_stats_for_user -1 1,"
        "xboxlive_stats_setup 2 1,xboxlive_set_rich_presence 3 1,xboxlive_matchmaking_create 4 1,"
        "xboxlive_matchmaking_find 3 1,xboxlive_matchmaking_start 1 1,xboxlive_matchmaking_stop 1 1,"
        "xboxlive_matchmaking_session_get_users 1 1,xboxlive_matchmaking_session_leave 1 1,"
        "xboxlive_matchmaking_send_invites 3 1,xboxlive_matchmaking_set_joinable_session 2 1,"
        "xboxlive_matchmaking_join_invite 4 1,xboxlive_chat_add_user_to_channel 2 1,"
        "xboxlive_chat_remove_user_from_channel 2 1,xboxlive_chat_set_muted 2 1,"
        "xboxlive_set_service_configuration_id 1 1,uwp_was_terminated 0 1,uwp_is_suspending 0 1,"
        "uwp_is_constrained 0 1,uwp_suspend 0 1,uwp_show_help 1 1,uwp_check_privilege 3 1,"
        "psn_get_leaderboard_score_range 4 1,psn_default_user_name 0 1,psn_name_for_pad 1 1,psn_unlock_trophy 2 1,"
        "psn_init_np_libs 3 1,psn_exit_np_libs 0 1,psn_get_leaderboard_score 2 1,psn_post_leaderboard_score 3 1,"
        "psn_post_leaderboard_score_comment 4 1,psn_check_np_availability 2 1,psn_tick_error_dialog 0 1,"
        "psn_get_friends_scores 4 1,psn_name_for_user 1 1,psn_default_user 0 1,psn_user_for_pad 1 1,"
        "psn_np_check_plus 3 1,psn_np_commerce_dialog_open 3 1,psn_np_commerce_dialog_tick 0 1,"
        "psn_np_notify_plus_feature 3 1,psn_set_content_restriction 1 1,psn_load_modules 0 1,"
        "psn_get_avatar_url 1 1,psn_get_tus_data 2 1,psn_set_tus_data 4 1,psn_get_tus_variable 2 1,"
        "psn_set_tus_variable 3 1,psn_delete_tus_data 2 1,psn_content_restriction_add 2 1,psn_net_check 1 1,"
        "psn_setup_trophies 0 1,psn_tick 0 1,psn_init_trophy 1 1,psn_np_status 1 1,psn_show_error_dialog 1 1,"
        "psn_check_free_space 2 1,matchmaking_reset_create_params 0 1,matchmaking_add_create_param 2 1,"
        "matchmaking_session_create 2 1,matchmaking_session_get_users 1 1,matchmaking_session_get_owner 1 1,"
        "matchmaking_session_set_closed 1 1,matchmaking_session_set_open 1 1,matchmaking_reset_find_params 0 1,"
        "matchmaking_add_find_param 3 1,matchmaking_session_find 0 1,matchmaking_session_join 1 1,"
        "matchmaking_session_leave 1 1,matchmaking_session_update 1 1,matchmaking_start 2 1,matchmaking_stop 0 1,"
        "matchmaking_send_invites 3 1,matchmaking_tick_invites 0 1,matchmaking_join_invite 1 1,$ERROR 1 1,"
        "ERROR 1 1,testFailed 1 1,@@typeof@@ 1 1,@@new@@ 1 1,@@delete@@ 1 1,@@try_hook@@ 2 1,@@try_unhook@@ 0 1,"
        "@@throw@@ 1 1,@@finish_catch@@ 0 1,@@finish_finally@@ 0 1,@@script_ref@@ 0 1,@@instanceof@@ 2 1,"
        "@@This@@ 0 1,@@Other@@ 0 1,@@GlobalScope@@ 0 1,@@NewCVLArray@@ 0 1,@@NewArray@@ 0 1,@@NewObject@@ 0 1,"
        "@@NewProperty@@ 0 1,@@ForInIterator@@ 0 1,@@ForInIteratorGetNext@@ 0 1,@@ForInIteratorDelete@@ 0 1,"},
    {"Win8",
        "win8_livetile_tile_notification 4 0,win8_livetile_tile_clear 0 0,win8_livetile_badge_notification 1 0,"
        "win8_livetile_badge_clear 0 0,win8_livetile_queue_enable 1 0,win8_appbar_enable 1 0,"
        "win8_appbar_add_element 6 0,win8_appbar_remove_element 1 0,win8_share_image 3 0,win8_share_screenshot 2 0,"
        "win8_share_file 3 0,win8_share_url 3 0,win8_share_text 3 0,win8_settingscharm_add_entry 2 0,"
        "win8_settingscharm_add_html_entry 3 0,win8_settingscharm_add_xaml_entry 4 0,"
        "win8_settingscharm_set_xaml_property 4 0,win8_settingscharm_get_xaml_property 3 0,"
        "win8_settingscharm_remove_entry 1 0,win8_search_enable 1 0,win8_search_disable 0 0,"
        "win8_search_add_suggestions 1 0,win8_device_touchscreen_available 0 0,win8_secondarytile_pin 8 0,"
        "win8_secondarytile_delete 1 0,win8_secondarytile_badge_notification 2 0,"
        "win8_livetile_notification_begin 1 0,win8_livetile_notification_secondary_begin 2 0,"
        "win8_livetile_notification_expiry 1 0,win8_livetile_notification_tag 1 0,"
        "win8_livetile_notification_text_add 1 0,win8_livetile_notification_image_add 1 0,"
        "win8_livetile_notification_end 0 0,"},
    {"Layer",
        "layer_get_id 1 1,layer_get_depth 1 1,layer_create 1 1,layer_destroy 1 1,layer_add_instance 2 1,"
        "layer_remove_instance 2 1,layer_has_instance 2 1,layer_set_visible 2 1,layer_get_visible 1 1,"
        "layer_exists 1 1,layer_x 2 1,layer_y 2 1,layer_get_x 1 1,layer_get_y 1 1,layer_script_begin 2 1,"
        "layer_script_end 2 1,layer_shader 2 1,layer_get_script_begin 1 1,layer_get_script_end 1 1,"
        "layer_get_shader 1 1,layer_background_get_id 1 1,layer_background_exists 2 1,"
        "layer_background_create 2 1,layer_background_destroy 1 1,layer_background_visible 2 1,"
        "layer_background_change 2 1,layer_background_htiled 2 1,layer_background_vtiled 2 1,"
        "layer_background_xscale 2 1,layer_background_yscale 2 1,layer_background_blend 2 1,"
        "layer_background_alpha 2 1,layer_background_index 2 1,layer_background_speed 2 1,"
        "layer_background_get_visible 1 1,layer_background_get_sprite 1 1,layer_background_get_htiled 1 1,"
        "layer_background_get_vtiled 1 1,layer_background_get_xscale 1 1,layer_background_get_yscale 1 1,"
        "layer_background_get_blend 1 1,layer_background_get_alpha 1 1,layer_background_get_index 1 1,"
        "layer_background_get_speed 1 1,layer_sprite_get_id 2 1,layer_sprite_exists 2 1,layer_sprite_create 4 1,"
        "layer_sprite_destroy 1 1,layer_sprite_change 2 1,layer_sprite_index 2 1,layer_sprite_speed 2 1,"
        "layer_sprite_xscale 2 1,layer_sprite_yscale 2 1,layer_sprite_angle 2 1,layer_sprite_blend 2 1,"
        "layer_sprite_alpha 2 1,layer_sprite_x 2 1,layer_sprite_y 2 1,layer_sprite_get_sprite 1 1,"
        "layer_sprite_get_index 1 1,layer_sprite_get_speed 1 1,layer_sprite_get_xscale 1 1,"
        "layer_sprite_get_yscale 1 1,layer_sprite_get_angle 1 1,layer_sprite_get_blend 1 1,"
        "layer_sprite_get_alpha 1 1,layer_sprite_get_x 1 1,layer_sprite_get_y 1 1,layer_tilemap_get_id 1 1,"
        "layer_tilemap_exists 2 1,layer_tilemap_create 6 1,layer_tilemap_destroy 1 1,tilemap_tileset 2 1,"
        "tilemap_x 2 1,tilemap_y 2 1,tilemap_set 4 1,tilemap_set_at_pixel 4 1,tilemap_get_tileset 1 1,"
        "tilemap_get_tile_width 1 1,tilemap_get_tile_height 1 1,tilemap_get_width 1 1,tilemap_get_height 1 1,"
        "tilemap_get_x 1 1,tilemap_get_y 1 1,tilemap_get 3 1,tilemap_get_at_pixel 3 1,"
        "tilemap_get_cell_x_at_pixel 3 1,tilemap_get_cell_y_at_pixel 3 1,tilemap_clear 2 1,tilemap_draw 3 1,"
        "draw_tile 5 1,tilemap_set_global_mask 1 1,tilemap_get_global_mask 0 1,tilemap_set_mask 2 1,"
        "tilemap_get_mask 1 1,tilemap_get_frame 1 1,tile_set_empty 1 1,tile_set_index 2 1,tile_set_flip 2 1,"
        "tile_set_mirror 2 1,tile_set_rotate 2 1,tile_get_empty 1 1,tile_get_index 1 1,tile_get_flip 1 1,"
        "tile_get_mirror 1 1,tile_get_rotate 1 1,"},
};

// One list row split into its three words. Parse keeps a Row only when all three were read, so in
// a parsed list no field is empty, and the tests can compare the fields without looking for blanks
// first.
struct Row {
    // Compared with the registered name character by character, so case and spelling matter:
    // action_fill_color and action_fill_colour are two names, each with its own row and its own
    // place.
    std::string name;
    // Kept as text because either may be "-", which is no number. The tests turn the registry's
    // numbers into text instead, so a row has to be written in plain decimal as std::to_string
    // gives it: "1" matches a flag of 1, while "01" or "+1" would not.
    std::string count, flag;
};

// Cuts the text at commas first and each piece at white space after that. "sprite_exists 1
// 1,sprite_get_name 1 1," gives two rows, the first with the name sprite_exists, the count "1" and
// the flag "1". Rows keep the order of the text and doubled names are kept too, because the tests
// compare places and not just presence. An empty text gives an empty vector; a null pointer must
// not be passed, since a string is built from it.
std::vector<Row> Parse(const char* rows)
{
    // Grows only by whole rows, so its size is the number of well-formed rows and not the number
    // of commas. ExpectComplete relies on this when it holds the size against a fixed number.
    std::vector<Row> out;
    std::stringstream all(rows);
    std::string item;
    // The comma is taken off the stream and does not reach item. The comma after the last row ends
    // that row; the next call then finds no characters left and fails, so the loop stops without
    // adding an empty row for it. A text without the final comma would give the same rows, as
    // getline also hands over what stands before the end.
    while (std::getline(all, item, ',')) {
        // A new stream for each item, because a read that runs out of words leaves its stream in a
        // failed state. With one stream reused and not reset, a single short item would make the
        // reads of the items after it fail as well.
        std::stringstream words(item);
        Row r;
        // True only when all three words were read, so a blank item or one with fewer words adds
        // no row. Words after the third are not looked at. If the comma between two rows were
        // lost, "a 1 1b 2 0" would be read as name a, count 1 and flag "1b": the flag of a would
        // no longer match, and b would have no row of its own, so both show up in the tests.
        if (words >> r.name >> r.count >> r.flag)
            out.push_back(r);
    }
    return out;
}

// Walks registry and list side by side, with one place in each. A registered name moves the place
// in the list forward to its row, passing rows the family leaves out, and never back. With the
// list a, b, c, registering a and c passes: a is found at 0, b is passed over and c is found at 2.
// Registering c and then a fails, because c leaves the place at 3, past the end, and a is not met
// again. Rows left over after the last entry are accepted here; ExpectComplete refuses them for
// the families it is called with.
TEST(RegistrationOrder, EveryFamilyFollowsItsList)
{
    // Comes ahead of the first registration, and a false result ends the test. Each test that
    // registers families makes this call for itself, so it can be run alone with a filter. When
    // the tests share one process the call is repeated, and it has to return true each time.
    ASSERT_TRUE(Modules_Install());
    // One failed ASSERT below leaves the whole test, so the families after that one go unchecked
    // in this run. Wrong counts and flags are EXPECTs and are gathered across families. After
    // mending an order failure, run the test again before taking the later families as passed.
    for (const Family& f : kFamilies) {
        // Puts the family's label into failures reported during this pass, since the messages
        // below name only the function and its entry. The trace ends with the loop body, so it
        // does not leak into the next family.
        SCOPED_TRACE(f.label);
        // Removes what the previous pass or an earlier test registered. Otherwise entry 0 would
        // still belong to another family, its name would not be found in this list, and the test
        // would stop with an order failure that says nothing about the family named in the trace.
        Function_Clear();
        // The walk below takes whatever the registry now holds as this family's functions. A
        // refused label has to stop the test here: with nothing registered, the loop would run
        // zero times and the family would pass without a single comparison.
        ASSERT_TRUE(BuiltinFamilies_Register(f.label));
        std::vector<Row> list = Parse(f.rows);
        // The first row not yet used or passed over, started again at 0 for each family. Each
        // registered entry uses up at least one row, so at is never smaller than i at the top of
        // the loop; the gap between them is the number of rows passed over so far. When the family
        // leaves out nothing, the two stay equal.
        size_t at = 0;
        // Here i is the function index itself: entry 0 is what the family registered first.
        // Nothing in the loop adds or removes functions, so the count stays the same although it
        // is read again on each pass.
        for (int32_t i = 0; i < Function_GetCount(); ++i) {
            // Receives a pointer to the name and not a copy of it. The test does not free it and
            // uses it only within this pass, before the next Function_Clear, so it does not depend
            // on how long the registry keeps the text.
            const char* name = nullptr;
            // Signed because the lists hold negative counts too, such as the -1 of script_execute,
            // choose and analytics_event_ext. An unsigned type would turn that into a large number
            // whose text could not match the row.
            int32_t count = 0;
            uint8_t flag = 0;
            // Since i stays below Function_GetCount(), the index is one the registry has. The
            // name, the count and the flag are written through the pointers; the second place
            // after the index is given null because these tests make no use of what it would
            // deliver. The count and flag start at 0 on each pass, so no value is carried over
            // from the entry before.
            Function_GetEntry(i, &name, nullptr, &count, &flag);
            // The range is tested first, so list[at] is not read once the rows run out. The name
            // is compared by its text, because one side is a std::string; two plain char pointers
            // would be compared by address. Each row stepped over stands for a built-in that is in
            // the list but was not registered at this point.
            while (at < list.size() && list[at].name != name)
                ++at;
            // Running off the end means that the name has no row at all or that its row lies
            // before the place already reached; the message covers both, so look the name up in
            // the list to tell them apart. It must be an ASSERT, because the lines below read
            // list[at]. Leaving here also skips the final Function_Clear, but the other tests
            // empty the registry before they register and do not depend on it.
            ASSERT_LT(at, list.size()) << name << " (entry " << i << ") is out of its list's order or not in it";
            // The whole word is compared, so "-1" is not taken for the open mark "-". A row such
            // as "choose -1 0" is checked like any other and passes only when the registry holds
            // the count -1.
            if (list[at].count != "-") {
                // An EXPECT, because a wrong count does not disturb the walk: the row was found by
                // its name, and the next entry can still be looked for. One run therefore lists
                // the wrong counts of a family together, up to the first name that is out of
                // order.
                EXPECT_EQ(std::to_string(count), list[at].count) << name;
            }
            // Tested apart from the count, since a list may leave one open and fix the other. For
            // a Misc row like "alarm_set 2 -" only the count is compared, for a DS row like
            // "ds_exists - 1" only the flag, and for a Game row like "room_goto - -" neither,
            // which leaves its name and place.
            if (list[at].flag != "-") {
                // std::to_string has no form for uint8_t, so the flag is widened to int and 1
                // becomes the text "1". Streaming the value or adding it to a string would treat
                // it as a character code instead, and the comparison with the row would fail.
                EXPECT_EQ(std::to_string(flag), list[at].flag) << name;
            }
            // Uses the row up, so one row answers for one entry. Without this step a function
            // registered twice in a row would match the same row twice and pass; with it the
            // second one is looked for further on and, having no second row, is reported.
            ++at;
        }
    }
    // Leaves the registry empty for whatever runs next in the same process, rather than holding
    // the last family of the table. Only a run that met no failed ASSERT gets this far.
    Function_Clear();
}

// A family registers every name of its list, none left out.
void ExpectComplete(const std::string& label, size_t count)
{
    // An ASSERT returns from the function it stands in, which is why this helper has to return
    // void. It ends the helper and not the calling test by itself, but the tests below do nothing
    // after the call, so the effect is the same. Code added after such a call would still run
    // after a failure here.
    ASSERT_TRUE(Modules_Install());
    // Has to stand between the install and the registration. Function_GetCount below counts all
    // entries in the registry, so even one left from before would make the total wrong and push
    // each of the family's names one place along.
    Function_Clear();
    ASSERT_TRUE(BuiltinFamilies_Register(label.c_str()));
    std::vector<Row> list;
    // Finds the list by its text: label is a std::string, so the comparison with the table's char
    // pointer looks at the characters and not at the address. The loop runs on after a match, so
    // if two entries carried the same label the later one would be used; keep the labels
    // different. If no entry matches, list stays empty and the next check fails.
    for (const Family& f : kFamilies)
        if (label == f.label)
            list = Parse(f.rows);
    // Holds the list itself to the number written in the calling test before the registry is
    // compared with it. If a row disappeared from the list and the same function from the
    // registration, the two would still agree with each other, and only this fixed number would
    // show the loss. It also catches a row that Parse dropped for having too few words.
    ASSERT_EQ(list.size(), count);
    // With both totals equal to count, comparing place by place covers both sides in full and
    // list[i] stays in range for each entry, so this has to be an ASSERT ahead of the loop. The
    // cast brings the size_t over to the signed type that the loop index has.
    ASSERT_EQ(Function_GetCount(), static_cast<int32_t>(count));
    // Nothing is passed over here, unlike in the walk of the first test: entry i must be row i.
    // With the list a, b, c and the registration a, c, b the totals agree, yet entries 1 and 2 are
    // both reported.
    for (int32_t i = 0; i < Function_GetCount(); ++i) {
        const char* name = nullptr;
        // Asks for the name alone. Counts and flags are not checked a second time here, because
        // EveryFamilyFollowsItsList compares them against the same rows; a wrong count in a
        // complete family fails that test and not this one.
        Function_GetEntry(i, &name, nullptr, nullptr, nullptr);
        // Reports each entry that is out of place instead of stopping at the first. If one
        // function is registered too early, the entries between its wrong and its right place are
        // shifted as well, so read the first mismatch reported and not the number of them. The
        // label is in the message because this helper sets no SCOPED_TRACE.
        EXPECT_EQ(list[i].name, name) << label << " entry " << i;
    }
    // Reached only when the ASSERTs above held. After an early return the entries stay in the
    // registry until the next test empties it before registering its own.
    Function_Clear();
}

// Adding one built-in to this family takes three changes: the registration, a row at the same
// place in the list, and 192 here. Any one of them left behind fails the test, either at the size
// of the list or at the count of the registry. The same goes for the tests that follow, each with
// its own number.
TEST(RegistrationOrder, ResourceFamilyIsComplete) { ExpectComplete("Resource", 191); }
// Both spellings of a colour name count: action_line_color and action_line_colour are two rows,
// two entries and two of the 136. In this list the two spellings stand side by side, and the
// registration has to keep them so.
TEST(RegistrationOrder, ActionFamilyIsComplete) { ExpectComplete("Action", 136); }
// The 106 names do not all begin with layer_. The tilemap_ functions, draw_tile and the tile_set_
// and tile_get_ functions at the end of the list belong to this family too, so they are counted
// here and not under Graphic, which has other tile_ names of its own.
TEST(RegistrationOrder, LayerFamilyIsComplete) { ExpectComplete("Layer", 106); }
// The label given is "3D", as in the table; "ThreeD" occurs only in the test's name and would not
// be found. The last four rows of this list, from Quova_EnableAlphaBlend to draw_flush, are the
// ones with the flag 0, and they count towards the 95 like the rest.
TEST(RegistrationOrder, ThreeDFamilyIsComplete) { ExpectComplete("3D", 95); }
// Here the seven part_type_color names come first as a group and the seven part_type_colour names
// follow, unlike in Action, where the spellings alternate. Registering them in pairs would keep
// the total at 61 and still fail, because the places would differ.
TEST(RegistrationOrder, ParticleFamilyIsComplete) { ExpectComplete("Particle", 61); }
// Only names and places are looked at, and none of the functions is called, so the test says that
// the 82 names are registered and nothing about what they do. The flag 0 that the rows of this
// list share is compared in the first test.
TEST(RegistrationOrder, SteamFamilyIsComplete) { ExpectComplete("Steam", 82); }
// The shortest list, and so the easiest one for following the check by hand:
// push_local_notification has to be entry 0 and push_cancel_local_notification entry 3, with a
// total of 4.
TEST(RegistrationOrder, PushFamilyIsComplete) { ExpectComplete("Push", 4); }
// The label is "Quova"; "Platform" is used in the test's name alone. Many functions are listed
// under two names, such as Quova_GetTimer and get_timer, and each name takes an entry of its own
// among the 391. Names such as $ERROR and @@This@@ come through Parse whole, since it cuts only at
// commas and white space.
TEST(RegistrationOrder, PlatformFamilyIsComplete) { ExpectComplete("Quova", 391); }
// The livetile names do not stand together: the tile, badge and queue functions open the list and
// the win8_livetile_notification_ functions close it. Sorting or grouping the registration by
// prefix would keep the total at 33 and still fail on the places.
TEST(RegistrationOrder, Win8FamilyIsComplete) { ExpectComplete("Win8", 33); }

// The families together come in the fixed family order.
TEST(RegistrationOrder, FamiliesComeInTheirOrder)
{
    ASSERT_TRUE(Modules_Install());
    // Holds copies, because push_back builds a std::string from each name. The names gathered from
    // one family therefore outlast the Function_Clear that starts the next. With char pointers in
    // the vector, the final comparison would look at addresses and not at the text.
    std::vector<std::string> separately;
    // The expected order of the families, which settles where each one's function indices begin:
    // after all functions of the families before it. If Game registered 3 functions and Math 2,
    // Graphic would start at index 5, and one more in Game would move it to 6. Moving a family
    // here must go with the same move in the joint registration. The list also names the four
    // families that have no entry in kFamilies.
    static const char* const order[] = {"Game", "Math", "Graphic", "Action", "File", "Resource", "Interaction", "3D",
                                        "Particle", "Misc", "DS", "Sound", "Physics", "Gamepad", "Buffers", "Networking",
                                        "Shaders", "Steam", "Push", "Quova", "Win8", "Layer"};
    // Builds the expected table one family at a time. Because each family is asked for by its
    // label, the sequence of the gathered names follows order[] alone and does not lean on the
    // order kept inside InitCVLFunctions, which is what the test sets out to check.
    for (const char* family : order) {
        // Without this the count would take in the families registered before, and their names
        // would be added again on each pass: those of Game, the first of the 22 families, would
        // end up in the vector 22 times.
        Function_Clear();
        // The family is added to the message because this loop sets no SCOPED_TRACE. A refused
        // label ends the test here; going on would leave a gap in the expected names and fail the
        // comparison at the end, where the cause is harder to see.
        ASSERT_TRUE(BuiltinFamilies_Register(family)) << family;
        // A family that registers nothing adds no names and is not a failure in itself. It only
        // has to be just as empty in the joint registration, or the two vectors will differ.
        for (int32_t i = 0; i < Function_GetCount(); ++i) {
            const char* name = nullptr;
            Function_GetEntry(i, &name, nullptr, nullptr, nullptr);
            separately.push_back(name);
        }
    }
    // Drops the last family of the loop, Layer, before the joint registration starts. The registry
    // then holds only what InitCVLFunctions puts there, and index 0 has to be the first name of
    // the first family.
    Function_Clear();
    // Registers the families in one go, and this is the call whose order is being checked. No
    // result is looked at here, so a registration that broke off half way would show only as a
    // shorter list of names below.
    InitCVLFunctions();
    std::vector<std::string> together;
    // Reads the joint table in the same way as the separate ones, so a difference between the
    // vectors comes from the registration and not from the reading. The place of a name in
    // together is its index in the whole table, counted across families.
    for (int32_t i = 0; i < Function_GetCount(); ++i) {
        const char* name = nullptr;
        Function_GetEntry(i, &name, nullptr, nullptr, nullptr);
        together.push_back(name);
    }
    // Compares the length and each place, so it fails when two families change places, when one is
    // registered that order[] does not name, or when a family registers different functions alone
    // than together. Only names are compared; counts and flags belong to the first test. Being an
    // EXPECT, it still lets the registry be emptied afterwards.
    EXPECT_EQ(together, separately);
    Function_Clear();
}

}  // namespace
